// The Generate command: the form checked, the lone-COD stage given its
// turn, every listed .cod probed for its size, and the descriptor written
// into the folder, named after the software. The dialog's OnOK and jadgen
// both call it; what the user sees goes through the sink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jad/generate_sink.h"
#include "platform/cstring.h"
#include "platform/services.h"
#include "platform/sha1.h"

// What the form holds before anyone types: the version, description and
// vendor boxes' first texts.
inline constexpr const char* kDefaultVersion = "1.0";
inline constexpr const char* kDefaultDescription = "Moltravik";
inline constexpr const char* kDefaultVendor = "Moltravik";

struct GenerateForm {
    CString folder;
    CString codList;  // names, each followed by CR LF
    int32_t codCount = 0;  // the number of names the last scan listed
    CString name;
    CString version;
    CString description;
    CString vendor;
};

// What goes beyond the dialog, asked for by jadgen's options.
struct GenerateOptions {
    // The software name and version, the dependencies and the creation time
    // as the listed modules give them; a typed name or version wins.
    bool fromCod = false;
    bool nameTyped = false;
    bool versionTyped = false;
    // A RIM-COD-SHA1 line after each size line.
    bool sha1 = false;
    // A descriptor already there under the name is left as it is.
    bool keepExisting = false;
    // For an application of a collection: the collection's root, from which
    // the folder is opened through subfolders that are no links.
    CString collectionRoot;
};

enum class GenerateResult {
    Written,
    NoCodFiles,           // the list names no file
    FormIncomplete,
    BadVersion,
    ControlCharacters,    // in the description or the vendor
    CreateFailed,         // an unusable name, or the descriptor could not be made
    SizeProbeFailed,
    LibraryNotLoaded,
    SubfolderUnusable,    // a link or a file in the extraction subfolder's place
    ExtractionFailed,
    NothingExtracted,     // the archive held no .cod file
    WriteFailed,
    DescriptorKept,       // keepExisting, and the descriptor was there already
};

struct DescriptorModule {
    CString name;
    CString siblingNumber;
    uint32_t size;
    std::optional<platform::Sha1Digest> sha1;
};

struct GenerateOutcome {
    GenerateResult result = GenerateResult::NoCodFiles;
    // The folder and list as the command leaves them: after an expansion,
    // the subfolder and what the archive held.
    CString folder;
    CString codList;
    // Once written: the descriptor's name in `folder`, and its modules.
    CString descriptorName;
    std::vector<DescriptorModule> modules;
    // Where the modules' own values could not be taken, and why.
    std::vector<CString> notes;
};

// The check on the list as stored before the form is read back: false,
// after "这个文件夹下没有cod文件，请选择正确目录！", when it is empty.
bool CheckStoredList(const CString& storedList, GenerateSink& sink);

GenerateOutcome Generate(const GenerateForm& form, platform::Services& services, GenerateSink& sink,
                         const GenerateOptions& options = {});
