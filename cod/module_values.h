// The descriptor values that the listed modules propose for themselves:
// the software name, version and creation time from the base module, and
// the modules the application depends on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cod/cod_module.h"
#include "platform/cstring.h"

struct ListedCod {
    CString fileName;  // as listed, without folder
    CodContents contents;
};

struct BaseModuleValues {
    CString name;
    CString version;
    uint32_t creationTime = 0;
    // Whether the values can stand in the form: the name as a file name
    // (IsUsableSoftwareName), the version as the version check wants it.
    bool nameUsable = false;
    bool versionUsable = false;
};

struct ModuleValues {
    // Nothing when the base file (the first listed without a sibling
    // number, else the first listed) is not a readable module.
    std::optional<BaseModuleValues> base;
    // The imports of the listed modules, module by module in list order,
    // first seen first, without the application's own modules; joined
    // with ",". Empty when nothing else is imported.
    CString dependencies;
};


// Nothing when no listed file is a readable module.
std::optional<ModuleValues> DeriveModuleValues(const std::vector<ListedCod>& listed);
