/*
 * Builds the descriptor text in pieces: a head from the form's values and a platform block, then
 * one piece per .cod file. Nothing is checked or written to disk here; the caller joins the
 * pieces, head first. Values go in as arguments of fixed formats, so percent signs in them are
 * copied as text.
 */
#include "jad/descriptor.h"

namespace {

// Every descriptor carries the same platform attributes; only the
// dependencies and the creation time may come from the modules. The
// default time is fixed, whatever the date of the files.
constexpr const char* kPlatformBlockFormat =
    "\nMicroEdition-Configuration: CLDC-1.1\n"
    "RIM-COD-Module-Dependencies: %s\n"
    "RIM-MIDlet-Flags-1: 0\n"
    "RIM-MIDlet-NameResourceId-1: 0\n"
    "MicroEdition-Profile: MIDP-2.0\n"
    "RIM-COD-Creation-Time: %u\n"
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
    CString platformBlock;
    // An absent value takes the default, while an empty text or a 0 that is present is written as
    // it is.
    platformBlock.Format(kPlatformBlockFormat,
                         static_cast<const char*>(form.moduleDependencies.value_or(kDefaultModuleDependencies)),
                         form.creationTime.value_or(kDefaultCreationTime));
    // The platform block opens with an LF right after the one that ends the version line, which
    // leaves an empty line between the two parts.
    return modulePiece + midletPiece + platformBlock;
}

CString DescriptorCodPair(const CString& fileName, const CString& siblingNumber, uint32_t size,
                          const std::optional<platform::Sha1Digest>& sha1) {
    CString pair;
    if (siblingNumber.IsEmpty()) {
        pair.Format("\nRIM-COD-URL: %s\nRIM-COD-Size: %u", static_cast<const char*>(fileName), size);
    } else {
        // The number is kept as text, so 01 gives RIM-COD-URL-01 with its zero.
        pair.Format("\nRIM-COD-URL-%s: %s\nRIM-COD-Size-%s: %u", static_cast<const char*>(siblingNumber),
                    static_cast<const char*>(fileName), static_cast<const char*>(siblingNumber), size);
    }
    if (sha1) {
        CString hashLine;
        // The hyphen belongs to the number here, so one format serves both the plain and the
        // numbered attribute.
        CString number = siblingNumber.IsEmpty() ? CString() : "-" + siblingNumber;
        hashLine.Format("\nRIM-COD-SHA1%s: %s", static_cast<const char*>(number),
                        static_cast<const char*>(DescriptorSha1Text(*sha1)));
        pair += hashLine;
    }
    return pair;
}

CString DescriptorSha1Text(const platform::Sha1Digest& sha1) {
    constexpr const char* kHexDigits = "0123456789abcdef";
    CString text;
    for (uint8_t byte : sha1) {
        if (!text.IsEmpty()) text += ' ';
        // The high four bits come first: 0x3e gives "3", then "e".
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    }
    return text;
}
