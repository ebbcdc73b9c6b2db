/*
 * Derives the proposed descriptor values from files that have already been read. One pass collects
 * the application's own module names, a second joins the imports that are not among them, and the
 * base file then supplies name, version and creation time. An unreadable base file leaves only the
 * dependencies.
 */
#include "cod/module_values.h"

#include <algorithm>
#include <set>

#include "cod/name_rules.h"

namespace {

// The list must not be empty, or front() has nothing to return; the caller's check for a readable
// module ensures that. The result refers into the list.
const ListedCod& BaseFile(const std::vector<ListedCod>& listed) {
    auto unnumbered = std::find_if(listed.begin(), listed.end(),
                                   [](const ListedCod& cod) { return GetSiblingNumber(cod.fileName).IsEmpty(); });
    return unnumbered != listed.end() ? *unnumbered : listed.front();
}

// The application's own modules: every listed module by its own name and
// every listed file by its name, readable or not.
std::set<std::string> OwnModuleNames(const std::vector<ListedCod>& listed) {
    std::set<std::string> own;
    for (const ListedCod& cod : listed) {
        own.insert(CodFileStem(cod.fileName).bytes());
        if (auto* module = std::get_if<CodModule>(&cod.contents)) own.insert(module->own.name);
    }
    return own;
}

CString JoinedDependencies(const std::vector<ListedCod>& listed) {
    std::set<std::string> skipped = OwnModuleNames(listed);
    CString joined;
    for (const ListedCod& cod : listed) {
        auto* module = std::get_if<CodModule>(&cod.contents);
        if (!module) continue;
        for (const CodModuleName& import : module->imports) {
            // One set holds both the own names and the imports already joined, so a failed insert
            // means either. Imports Lib, Lib, Alib give "Lib,Alib"; versions play no part.
            if (!skipped.insert(import.name).second) continue;
            if (!joined.IsEmpty()) joined += ',';
            joined += CString(import.name);
        }
    }
    return joined;
}

}  // namespace

std::optional<ModuleValues> DeriveModuleValues(const std::vector<ListedCod>& listed) {
    bool anyReadable = std::any_of(listed.begin(), listed.end(),
                                   [](const ListedCod& cod) { return std::holds_alternative<CodModule>(cod.contents); });
    if (!anyReadable) return std::nullopt;

    ModuleValues values;
    values.dependencies = JoinedDependencies(listed);
    if (auto* base = std::get_if<CodModule>(&BaseFile(listed).contents)) {
        CString name(base->own.name);
        CString version(base->own.version);
        // An empty version is ruled out separately, so the result does not depend on how the digit
        // check treats it.
        values.base = BaseModuleValues{name, version, base->timestamp, IsUsableSoftwareName(name),
                                       !version.IsEmpty() && IsDigitsAndDots(version) == 1};
    }
    return values;
}
