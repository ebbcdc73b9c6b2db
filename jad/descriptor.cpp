#include "jad/descriptor.h"

namespace {

// Every descriptor carries the same platform attributes, creation time
// included, whatever the date of the files.
constexpr const char* kPlatformBlock =
    "\nMicroEdition-Configuration: CLDC-1.1\n"
    "RIM-COD-Module-Dependencies: net_rim_cldc\n"
    "RIM-MIDlet-Flags-1: 0\n"
    "RIM-MIDlet-NameResourceId-1: 0\n"
    "MicroEdition-Profile: MIDP-2.0\n"
    "RIM-COD-Creation-Time: 1218812329\n"
    "Manifest-Version: 1.0\n";

}  // namespace

CString DescriptorHead(const DescriptorForm& form) {
    CString modulePiece;
    modulePiece.Format("RIM-COD-Module-Name: %s\nMIDlet-Name: %s\n", static_cast<const char*>(form.name),
                       static_cast<const char*>(form.name));
    CString midletPiece;
    midletPiece.Format("MIDlet-Description: %s\nMIDlet-Vendor: %s\nMIDlet-Version: %s\n",
                       static_cast<const char*>(form.description), static_cast<const char*>(form.vendor),
                       static_cast<const char*>(form.version));
    return modulePiece + midletPiece + kPlatformBlock;
}

CString DescriptorCodPair(const CString& fileName, const CString& siblingNumber, uint32_t size) {
    CString pair;
    if (siblingNumber.IsEmpty()) {
        pair.Format("\nRIM-COD-URL: %s\nRIM-COD-Size: %u", static_cast<const char*>(fileName), size);
    } else {
        pair.Format("\nRIM-COD-URL-%s: %s\nRIM-COD-Size-%s: %u", static_cast<const char*>(siblingNumber),
                    static_cast<const char*>(fileName), static_cast<const char*>(siblingNumber), size);
    }
    return pair;
}
