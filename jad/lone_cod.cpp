// The lone-COD stage of Generate: a folder whose one .cod is larger than
// COD_ARCHIVE_THRESHOLD holds a zip of sibling .cod files. It is extracted
// into a subfolder named after the software, and the descriptor is then
// written there, for the extracted files.
#include <string>
#include <string_view>

#include "app/generator_dlg.h"
#include "cod/folder_scan.h"
#include "jad/generate.h"
#include "platform/services.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

constexpr const char* kNotInitialized = "Must be initialized";
constexpr const char* kFilesNotAdded = "Files not added";
constexpr const char* kCannotFinalize = "Cannot finalize";

constexpr std::string_view kZipSignature{"PK\x03\x04", 4};

// A readable file that does not begin as a zip is a single large module.
bool IsSingleModule(const CString& path) {
    std::string start;
    return platform::CurrentServices().ReadFileStart(path, kZipSignature.size(), start) &&
           start != kZipSignature;
}

}  // namespace

bool CGeneratorDlg::ExpandLoneCod(CZipDllWrapper& unzip) {
    if (g_nCodCount != 1) return true;

    int cr = m_strCodList.Find('\r');
    CString firstEntry = cr < 0 ? m_strCodList : m_strCodList.Left(cr);
    CString archivePath = platform::JoinPath(m_strFolder, firstEntry);
    if (GetCodFileSize(archivePath) <= COD_ARCHIVE_THRESHOLD) return true;
    if (IsSingleModule(archivePath)) return true;

    if (!unzip.LoadUnzipDll()) {
        EndWaitCursor();
        AfxMessageBox(kNotInitialized, MB_OK, 0);
        return false;
    }

    platform::Services& services = platform::CurrentServices();
    m_strFolder = platform::JoinPath(m_strFolder, m_strName);
    services.MakeDirectory(m_strFolder);
    // A link standing in the folder's place would lead the extraction and
    // the descriptor elsewhere: it counts as a folder that could not be
    // made, and the command ends as when the relisting finds nothing.
    if (!services.IsRealDirectory(m_strFolder)) return false;

    if (!unzip.ExtractAll(archivePath, m_strFolder)) {
        EndWaitCursor();
        AfxMessageBox(kFilesNotAdded, MB_OK, 0);
        return false;
    }
    if (!unzip.UnloadUnzipDll()) {
        EndWaitCursor();
        AfxMessageBox(kCannotFinalize, MB_OK, 0);
        return false;
    }

    CodListing listing;
    if (!ListCodFolder(m_strFolder, listing)) return false;
    m_strCodList = listing.text;
    return true;
}
