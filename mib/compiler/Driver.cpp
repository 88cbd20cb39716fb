// The compile driver: reset, input files, import resolution and the loop over the input files.
#include "Compiler.h"

#include <cstdio>
#include <fmt/format.h>
#include <iostream>
#include <iterator>

namespace mibc {

namespace {

// Modules never looked for as files. RFC1212 is how some modules name RFC-1212, which the parser
// also reads from the built-in module.
const char* const kBuiltinModuleNames[] = {"RFC1155-SMI", "RFC-1212",  "RFC-1215",  "SNMPv2-SMI",
                                           "SNMPv2-TC",   "SNMPv2-TM", "SNMPv2-CONF", "RFC1212"};

bool IsBuiltinModuleName(const std::string& name)
{
    for (const char* b : kBuiltinModuleNames)
        if (name == b)
            return true;
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    data.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

Compiler::Compiler(CompilerUi& ui_) : ui(ui_)
{
    loadPaths = NewStringArray(100);
    forceIncludes = NewStringArray(100);
}

Compiler::~Compiler() = default;

void Compiler::ResetRun()
{
    errorFlag = false;
    storedCount = 0;
    storeMode = false;
    mainIndex = 0;
    line = 1;
    ui.clearOutput();
}

void Compiler::CompilerInit()
{
    modules.clear();
    isoModule = rfc1155Module = rfc1212Module = nullptr;
    snmpv2SmiModule = snmpv2TcModule = snmpv2ConfModule = snmpv2TmModule = nullptr;
    currentModule = nullptr;
    processedFiles.clear();
    nodeCount = 0;
    importCount = 0;
    traps.clear();
    types.clear();
    pushback_.clear();
    lookahead_.clear();
    stored.clear();
    // The previous compile's records go with it.
    ResetNameTable();
    pool_.clear();
    LoadKeywords();
    InternWellKnownNames();
    root_.name = InternName("mib_root");
    root_.outputName = nullptr;
    root_.arc = 0;
    root_.flags = nfRoot;
    root_.child = nullptr;
    root_.parent = nullptr;
    root_.next = nullptr;
    root_.syntax = nullptr;
    root_.access = nullptr;
    root_.status = nullptr;
    root_.module = nullptr;
    root_.index = nullptr;
    root_.freed = false;
    pendingSequences.clear();
    pendingIndexes.clear();
    BuildBuiltinModules();
}

void Compiler::AppendProcessedFile(const std::string& path)
{
    if (!processedFiles.empty())
        processedFiles += ", ";
    processedFiles += path;
}

void Compiler::CloseInput()
{
    input_.open = false;
}

void Compiler::OpenInputFile(const std::string& path)
{
    std::string copy = path;
    if (!copy.empty() && copy.back() == '*')
        copy.pop_back();
    input_ = InputFile{};
    inputIsStdin_ = false;
    if (copy == "-") {
        input_.data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        input_.open = true;
        inputIsStdin_ = true;
        currentPath = "[stdin]";
        return;
    }
    if (ReadWholeFile(copy, input_.data)) {
        input_.open = true;
        currentPath = copy;
        return;
    }
    for (const auto& dir : loadPaths.items) {
        std::string combined = fmt::format("{}{}{}", dir, '/', copy);
        if (ReadWholeFile(combined, input_.data)) {
            input_.open = true;
            currentPath = combined;
            return;
        }
    }
    SmiFatalList({"couldn't open input file ", path});
}

int Compiler::CompileInputFiles(int lastIndex, const std::vector<std::string>& paths)
{
    stored.clear();
    storeMode = false;
    int parsed = 0;
    for (int i = 0; i <= lastIndex && i < static_cast<int>(paths.size()); ++i) {
        if (i == lastIndex)
            storeMode = true;
        OpenInputFile(paths[i]);
        line = 1;
        AppendProcessedFile(currentPath);
        const bool ok = ParseFile();
        CloseInput();
        if (!ok)
            break;
        ++parsed;
    }
    return parsed;
}

std::string Compiler::ReadMainModuleName(const std::string& path)
{
    OpenInputFile(path);
    line = 1;
    SmiToken prev, cur;
    bool havePrev = false;
    for (;;) {
        cur = GetToken();
        if (cur.kind == tkDEFINITIONS || cur.kind == tkEndOfFile)
            break;
        prev = cur;
        havePrev = true;
    }
    if (cur.kind == tkDEFINITIONS && havePrev && prev.kind == tkRBrace) {
        OpenInputFile(path);
        line = 1;
        havePrev = false;
        for (;;) {
            cur = GetToken();
            if (cur.kind == tkDEFINITIONS || cur.kind == tkLBrace || cur.kind == tkEndOfFile)
                break;
            prev = cur;
            havePrev = true;
        }
    }
    CloseInput();
    line = 1;
    if (cur.kind == tkEndOfFile || !havePrev || !prev.name)
        return {};
    return prev.name->text;
}

bool Compiler::ResolveImports(const std::string& path, const ModuleLocator& locate)
{
    InputFile file;
    if (!ReadWholeFile(path, file.data)) {
        ui.showMessage("File Open Error in " + path);
        return true;
    }
    file.open = true;
    scanStack_.push_back(path);
    const std::string savedPath = currentPath;
    const int savedLine = line;
    currentPath = path;
    line = 1;
    std::vector<std::string> defined;
    SmiName* candidate = nullptr;
    int depth = 0;
    bool ok = true;
    try {
        for (;;) {
            SmiToken t = GetImportToken(file);
            if (t.kind == tkEndOfFile)
                break;
            if (t.kind == tkLBrace)
                ++depth;
            else if (t.kind == tkRBrace && depth > 0)
                --depth;
            else if (t.kind == tkIdentifier && depth == 0)
                candidate = t.name;
            else if (t.kind == tkDEFINITIONS && candidate)
                defined.push_back(candidate->text);
            if (t.kind != tkIMPORTS)
                continue;
            std::vector<std::string> imported;
            for (;;) {
                t = GetImportToken(file);
                if (t.kind == tkSemicolon || t.kind == tkEndOfFile)
                    break;
                if (t.kind != tkFROM)
                    continue;
                t = GetImportToken(file);
                if (t.kind == tkIdentifier)
                    imported.push_back(t.name->text);
                else
                    pushback_.push_back(t);
            }
            // Resolving an import may scan other files: leave this file's position first.
            const int scanLine = line;
            for (const std::string& m : imported) {
                if (IsBuiltinModuleName(m))
                    continue;
                bool known = false;
                for (const auto& s : inputSlots)
                    if (s.moduleName == m)
                        known = true;
                if (known)
                    continue;
                bool local = false;
                for (const auto& d : defined)
                    if (d == m)
                        local = true;
                if (local)
                    continue;
                const std::string p = locate(m);
                if (p.empty()) {
                    ok = false;
                    break;
                }
                if (p != path) {
                    bool scanning = false;
                    for (const auto& s : scanStack_)
                        if (s == p)
                            scanning = true;
                    if (scanning) {
                        OutputCompileStatus(fmt::format("{}:{}:  Warning:  Import cycle: module \"{}\" is imported "
                                                        "again while its file \"{}\" is being read.",
                                                        path, scanLine, m, p),
                                            kOutputInfo);
                        continue;
                    }
                    {
                        currentPath = p;
                        if (!ResolveImports(p, locate)) {
                            ok = false;
                            break;
                        }
                        currentPath = path;
                        line = scanLine;
                    }
                }
                bool held = false;
                for (const auto& s : inputSlots)
                    if (s.path == p)
                        held = true;
                if (!held)
                    inputSlots.push_back({p, m});
            }
            if (!ok)
                break;
        }
    } catch (...) {
        scanStack_.pop_back();
        throw;
    }
    scanStack_.pop_back();
    if (ok) {
        currentPath = savedPath;
        line = savedLine;
    }
    return ok;
}

void Compiler::Banner()
{
    OutputCompileStatus("      Corvane Technology MIB Compiler", kOutputInfo);
    OutputCompileStatus("      Compiles SMIv1 and SMIv2 MIB modules into the MIB database.", kOutputInfo);
    OutputCompileStatus("      Copyright (c) Corvane Technology. All rights reserved.", kOutputInfo);
}

bool Compiler::Compile(const std::string& mainFile, const ModuleLocator& locate,
                       const std::function<bool(const std::string&)>& mayReplace)
{
    ResetRun();
    CompilerInit();
    inputSlots.clear();
    try {
        const std::string mainName = ReadMainModuleName(mainFile);
        if (mayReplace && !mainName.empty() && !mayReplace(mainName))
            return false;
        if (!ResolveImports(mainFile, locate)) {
            ui.showMessage(" You did not specify the imported MIB path,the job is canceled !");
            errorFlag = true;
            return false;
        }
        mainIndex = static_cast<int>(inputSlots.size());
        inputSlots.push_back({mainFile, mainName});
        Banner();
        loadPaths = NewStringArray(100);
        forceIncludes = NewStringArray(100);
        std::vector<std::string> paths;
        for (const auto& s : inputSlots)
            paths.push_back(s.path);
        CompileInputFiles(mainIndex, paths);
    } catch (const CompileAbort&) {
        errorFlag = true;
    }
    return !errorFlag;
}

void Compiler::FinishCompile()
{
    processedFiles.clear();
    inputSlots.clear();
    for (SmiNode* c = root_.child; c; c = c->next)
        FreeNodeTree(c);
    root_.child = nullptr;
    modules.clear();
    traps.clear();
    types.clear();
    pendingSequences.clear();
    pendingIndexes.clear();
    currentModule = nullptr;
    isoModule = rfc1155Module = rfc1212Module = nullptr;
    snmpv2SmiModule = snmpv2TcModule = snmpv2ConfModule = snmpv2TmModule = nullptr;
    pushback_.clear();
    lookahead_.clear();
    root_.name = nullptr;
    ResetNameTable();
    pool_.clear();
}

} // namespace mibc
