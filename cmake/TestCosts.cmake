# About how many seconds the longest tests take in the test build (ctest -j4 on a machine busy with
# other builds; program_signal_end_test as the two-core CI run measured it). CTest starts the
# costliest tests first, so that on two cores no long test starts last and runs on alone; a test
# not listed here starts after these (or by the times CTest measured in a build that has run it).
# A test that comes to run long is added here; orv_test's COST overrides a value of this list.
set(ORV_TEST_COSTS
  program_signal_end_test 400
  discovery_dialog_test 200
  discovery_stored_test 125
  skylane_ap_test 100
  discovery_engine_test 85
  netmgr_mainwindow_test 70
  simswitch_test 65
  netmgr_pictures_test 55
  vsm7421g_vlan_test 55
  module_oid_coverage_test 45
  traps_mail_test 40
  platform_ui_test 40
  vsm7422_test 40
  vsm9000_monitor_test 40
  platform_registry_test 40
  vsm7421g_program_test 35
  workbench_gui_test 35
  program_ignored_signal_test 35
  program_local_users_test 35
  browser_gui_test 35
  vsm7421g_main_test 30
  vsm7421g_config_test 30
  discovery_probe_test 30
  vsm9000_vlan_test 30
  vsm9000_main_test 25
  vsm9000_forms_test 25
  devlib_controls_test 25
  vsm7422_launch_test 25
  vsm7422_program_test 25
  workbench_query_test 20
  netmgr_windows_test 20
  traps_receiver_test 20
  mib_corpus_conformance 20
  vsm9000_dot1q_test 20)
