// orvreg: sets, queries and lists registry values (used by the installation and by tests).
//
//   orvreg [--machine | --file STORE] [--hive HKLM|HKCU] COMMAND ...
//     set KEY NAME TEXT        write a string value ("" as NAME = the key's default value)
//     set-int KEY NAME NUMBER  write an integer value
//     get KEY NAME             print a value (exit 1 when missing)
//     list KEY                 print the key's values, one "name"=value line each
//     keys KEY                 print the names of the key's sub keys
//     delete KEY NAME          remove a value
//     delete-key KEY           remove a key with everything below it
//     create-key KEY           make a key exist
// Without --machine or --file the programs' view is used: the per-user store over the machine
// store, writes going to the per-user store. --machine writes the installation's machine store.
#include <plat/Registry.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: orvreg [--machine | --file STORE] [--hive HKLM|HKCU] "
               "set|set-int|get|list|keys|delete|delete-key|create-key KEY [NAME [VALUE]]\n",
               stderr);
    return 2;
}

std::string show(const plat::RegValue& v)
{
    switch (v.type) {
    case plat::RegValue::Type::String: return v.text;
    case plat::RegValue::Type::Integer: return std::to_string(static_cast<std::int32_t>(v.number));
    case plat::RegValue::Type::Binary: {
        std::string out;
        for (std::size_t i = 0; i < v.text.size(); ++i)
            out += fmt::format("{}{:02x}", i ? "," : "", static_cast<unsigned char>(v.text[i]));
        return out;
    }
    }
    return {};
}

bool parseInt(const std::string& s, std::int32_t& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(s.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || n < -2147483648LL || n > 4294967295LL)
        return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string store;
    bool machine = false;
    plat::Hive hive = plat::Hive::LocalMachine;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i] == "--machine") {
            machine = true;
        } else if (args[i] == "--file" && i + 1 < args.size()) {
            store = args[++i];
        } else if (args[i] == "--hive" && i + 1 < args.size()) {
            const std::string& h = args[++i];
            if (h == "HKLM" || h == "HKEY_LOCAL_MACHINE")
                hive = plat::Hive::LocalMachine;
            else if (h == "HKCU" || h == "HKEY_CURRENT_USER")
                hive = plat::Hive::CurrentUser;
            else
                return usage();
        } else {
            return usage();
        }
    }
    if (args.size() < i + 2)
        return usage();
    const std::string cmd = args[i];
    const std::string key = args[i + 1];
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());

    // A store that cannot be used is printed once, whether the command stops at it or goes on
    // without it (a damaged per-user store: the machine store's values are read).
    std::set<std::string> reported;
    plat::setRegistryReporter([&reported](const std::string& problem) {
        if (reported.insert(problem).second)
            std::fprintf(stderr, "orvreg: %s\n", problem.c_str());
    });
    try {
        if (machine)
            store = plat::machineStorePath();
        plat::Registry reg = store.empty() ? plat::Registry(hive) : plat::Registry(hive, store);
        bool creates = cmd == "set" || cmd == "set-int" || cmd == "create-key";
        if (cmd == "delete-key") {
            if (!rest.empty())
                return usage();
            if (!reg.deleteKey(key)) {
                std::fprintf(stderr, "orvreg: no key %s\n", key.c_str());
                return 1;
            }
            return 0;
        }
        const std::size_t saidBefore = reported.size();
        if (!reg.openKey(key, creates)) {
            // A key that may be made fails only with its store: the store's refusal, said above, is
            // the reason (the key may well be there).
            if (reported.size() == saidBefore)
                std::fprintf(stderr, creates ? "orvreg: cannot store the key %s\n" : "orvreg: no key %s\n",
                             key.c_str());
            return 1;
        }
        if (cmd == "set" && rest.size() == 2) {
            reg.writeString(rest[0], rest[1]);
        } else if (cmd == "set-int" && rest.size() == 2) {
            std::int32_t n = 0;
            if (!parseInt(rest[1], n)) {
                std::fprintf(stderr, "orvreg: not a number: %s\n", rest[1].c_str());
                return 2;
            }
            reg.writeInteger(rest[0], n);
        } else if (cmd == "create-key" && rest.empty()) {
        } else if (cmd == "get" && rest.size() == 1) {
            auto v = reg.readValue(rest[0]);
            if (!v) {
                std::fprintf(stderr, "orvreg: no value \"%s\" under %s\n", rest[0].c_str(), key.c_str());
                return 1;
            }
            std::fwrite(show(*v).data(), 1, show(*v).size(), stdout);
            std::fputc('\n', stdout);
        } else if (cmd == "list" && rest.empty()) {
            for (const auto& name : reg.valueNames()) {
                auto v = reg.readValue(name);
                std::string line = fmt::format("{}={}\n", name.empty() ? "@" : "\"" + name + "\"", v ? show(*v) : "");
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        } else if (cmd == "keys" && rest.empty()) {
            for (const auto& name : reg.keyNames())
                std::printf("%s\n", name.c_str());
        } else if (cmd == "delete" && rest.size() == 1) {
            if (!reg.deleteValue(rest[0])) {
                std::fprintf(stderr, "orvreg: no value \"%s\" under %s\n", rest[0].c_str(), key.c_str());
                return 1;
            }
        } else {
            return usage();
        }
    } catch (const plat::RegistryError& e) {
        if (!reported.count(e.what()))
            std::fprintf(stderr, "orvreg: %s\n", e.what());
        return 1;
    }
    return 0;
}
