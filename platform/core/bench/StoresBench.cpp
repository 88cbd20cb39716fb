// Reading the settings stores as they grow: the registry store by its number of keys and an INI
// file (a trap mail rules list) by its number of sections. Each size is read whole and every key
// or section looked up once; the growth figures compare the time per key or section of the large
// file with that of the small one, so 1.0 is linear.
#include <bench/support/GoalTable.h>
#include <plat/IniFile.h>
#include <plat/Registry.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include <time.h>

namespace {

std::string keyPath(int i)
{
    return fmt::format("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Modules\\Device {:06d}", i);
}

std::string registryText(int keys)
{
    std::string text = "; Orvanto registry store\n";
    for (int i = 0; i < keys; ++i)
        text +=
            fmt::format("\n[{}]\n\"ExePath\"=\"/opt/orvanto/bin/vsm{}\"\n\"Version\"=dword:{:08x}\n", keyPath(i), i, i);
    return text;
}

std::string iniText(int sections)
{
    std::string text = "[TrapIntervalSeting]\r\nSet=Both\r\n";
    for (int i = 0; i < sections; ++i)
        text += fmt::format("[IP-10.{}.{}.{}-Link Down]\r\nIP Address=10.{}.{}.{}\r\nAlarm Level=Link Down\r\n"
                            "Alarm Message=uplink {}\r\n",
                            i >> 16, (i >> 8) & 255, i & 255, i >> 16, (i >> 8) & 255, i & 255, i);
    return text;
}

// Parses the store and finds every key and value in it.
void readRegistry(const std::string& text, int keys)
{
    plat::RegistryData data = plat::RegistryData::parse(text);
    for (int i = 0; i < keys; ++i) {
        const auto* key = data.findKey(keyPath(i));
        benchmark::DoNotOptimize(key ? plat::RegistryData::findValue(*key, "version") : nullptr);
    }
}

// Parses the file and reads every section's three keys, as the trap mail rules are read.
void readIni(const std::string& text)
{
    plat::IniDocument doc = plat::IniDocument::parse(text);
    for (const auto& name : doc.sections()) {
        benchmark::DoNotOptimize(doc.readString(name, "IP Address"));
        benchmark::DoNotOptimize(doc.readString(name, "Alarm Level"));
        benchmark::DoNotOptimize(doc.readString(name, "Alarm Message"));
    }
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A read's CPU time: on a busy machine the wall-clock time says more about the other programs
// than about this one.
template <typename Read>
double cpuMs(Read read)
{
    const double t0 = threadCpuMs();
    read();
    return threadCpuMs() - t0;
}

void BM_RegistryRead(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    const std::string text = registryText(keys);
    for (auto _ : state)
        readRegistry(text, keys);
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_IniRead(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    const std::string text = iniText(sections);
    for (auto _ : state)
        readIni(text);
    state.SetItemsProcessed(state.iterations() * sections);
}

// Time per item of the large size over that of the small size, each the least of several rounds
// that take turns, so that both sizes meet the same load of the machine.
template <typename Read>
void growth(benchmark::State& state, int small, int large, Read read)
{
    for (auto _ : state) {
        double smallMs = 1e300, largeMs = 1e300;
        for (int round = 0; round < 5; ++round) {
            smallMs = std::min(smallMs, cpuMs([&] { read(small); }));
            largeMs = std::min(largeMs, cpuMs([&] { read(large); }));
        }
        state.counters["per_item_ratio"] = (largeMs / large) / (smallMs / small);
    }
}

void BM_RegistryGrowth(benchmark::State& state)
{
    const std::string small = registryText(10000), large = registryText(200000);
    growth(state, 10000, 200000, [&](int n) { readRegistry(n == 10000 ? small : large, n); });
}

void BM_IniGrowth(benchmark::State& state)
{
    const std::string small = iniText(5000), large = iniText(100000);
    growth(state, 5000, 100000, [&](int n) { readIni(n == 5000 ? small : large); });
}

BENCHMARK(BM_RegistryRead)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_IniRead)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RegistryGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Linear growth keeps the per-item ratio near 1, and quadratic growth makes it 20. The large
    // files outgrow the processor's caches, which on a busy machine can raise it to about 3.
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_RegistryRead/10000", "registry store of 10,000 keys", 0, "ms", ""},
         {"BM_RegistryRead/200000", "registry store of 200,000 keys", 2000, "ms", ""},
         {"BM_RegistryGrowth", "per-key time, 200,000 over 10,000 keys", 4.0, "x", "per_item_ratio"},
         {"BM_IniRead/5000", "INI file of 5,000 sections", 0, "ms", ""},
         {"BM_IniRead/100000", "INI file of 100,000 sections", 2000, "ms", ""},
         {"BM_IniGrowth", "per-section time, 100,000 over 5,000", 4.0, "x", "per_item_ratio"}});
}
