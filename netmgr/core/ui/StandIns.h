#pragma once
// Plain panes and a discovery engine that the main window uses when no library installed its own:
// a tree pane that builds the domain tree from the network database, a list pane with the four
// columns, and an engine that finds nothing and records each call.
#include "NetworkDatabase.h"
#include "Panes.h"

#include <string>
#include <vector>

namespace plat {
class ListView;
class TreeView;
}

namespace netmgr {

class BasicTreePane : public TTreePane {
    Q_OBJECT
public:
    explicit BasicTreePane(TmainForm& main);
    plat::TreeView* Tree() override { return tree_; }
    void LoadDomains() override;
    void LoadDevices() override;
    void FillListView(plat::TreeNode* node) override;
    bool ExistsInDomain(CNode* domain, CNode* node) override;
    CNode* Adopt(std::unique_ptr<CNode> node) override;
    std::unique_ptr<CNode> Release(CNode* node) override;
    void CopySubtree(plat::TreeNode* source, plat::TreeNode* newParent) override;

private:
    void Clicked(plat::TreeNode* node);
    TmainForm& main_;
    plat::TreeView* tree_;
    NodeList domains_;
    NodeList devices_;
    NodeList adopted_;
    bool loaded_ = false;
};

class BasicListPane : public TListPane {
    Q_OBJECT
public:
    explicit BasicListPane(TmainForm& main);
    plat::ListView* List() override { return list_; }

private:
    plat::ListView* list_;
};

class RecordingDiscover : public TF_Discover {
public:
    void RunFirstDiscovery() override { Calls.push_back("RunFirstDiscovery"); }
    void WaitForDiscovery() override { Calls.push_back("WaitForDiscovery"); }
    void PollDevice(const CNode& device) override { Calls.push_back("PollDevice " + device.GetIPAddress()); }
    void CollectTopDomains() override { Calls.push_back("CollectTopDomains"); }
    void FreeTopDomains() override { Calls.push_back("FreeTopDomains"); }
    void SetMessageLog(bool on) override { Calls.push_back(on ? "SetMessageLog on" : "SetMessageLog off"); }
    void RepollDomain() override { Calls.push_back("RepollDomain"); }
    void PingNodeNow() override { Calls.push_back("PingNodeNow"); }
    std::vector<std::string> Calls;
};

} // namespace netmgr
