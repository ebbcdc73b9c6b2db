#include "cod/folder_scan.h"

#include <vector>

#include "app/generator_dlg.h"
#include "cod/name_rules.h"
#include "platform/services.h"

bool ListCodFolder(const CString& folder, CodListing& listing) {
    std::vector<platform::FoundFile> found;
    if (!platform::CurrentServices().FindCodFiles(folder, found)) return false;
    listing = CodListing();
    for (const platform::FoundFile& entry : found) {
        // A name holding CR or LF would split into other entries, and no
        // Windows or device file system can hold it: such names are not listed.
        if (entry.isDirectory || entry.name.Find('\r') >= 0 || entry.name.Find('\n') >= 0) continue;
        listing.text += entry.name;
        listing.text += "\r\n";
        ++listing.count;
    }
    return true;
}

void CGeneratorDlg::OnBrowse() {
    CString folder;
    if (!platform::CurrentWindowSystem().BrowseForFolder(kBrowseTitle, folder)) return;

    m_strFolder = folder;
    UpdateData(FALSE);

    m_strCodList.Empty();
    g_nCodCount = 0;
    CodListing listing;
    if (ListCodFolder(m_strFolder, listing)) {
        m_strCodList = listing.text;
        g_nCodCount = listing.count;
        if (!m_strCodList.IsEmpty()) m_strName = DeriveSoftwareName(m_strCodList);
    }
    UpdateData(FALSE);
}
