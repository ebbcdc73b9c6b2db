// Generate: check the form, give the lone-COD stage its turn, compose the
// descriptor while probing each listed file for its size, and write it.
#include <string_view>

#include "app/generator_dlg.h"
#include "cod/name_rules.h"
#include "jad/descriptor.h"
#include "jad/generate.h"
#include "platform/services.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

constexpr const char* kNoCodFiles = "这个文件夹下没有cod文件，请选择正确目录！";
constexpr const char* kFormIncomplete = "请填写软件信息完整后再生成jad文件！";
constexpr const char* kBadVersion = "版本号格式不正确，请确认版本号格式形如：xx.xx，其中x只能为数字！";
constexpr const char* kCreateFailed = "创建jad文件失败！";
constexpr const char* kWriteFailed = "写入jad文件失败！";
constexpr const char* kReadFailed = "读取cod文件失败！";
// "在文件夹【%s】下生成jad文件成功", the folder in place of %s.
constexpr std::string_view kSucceededBefore = "在文件夹【";
constexpr std::string_view kSucceededAfter = "】下生成jad文件成功";

// The descriptor text: head, then one pair per entry of the list. An entry
// is the run up to a CR; the walk steps over the CR and the LF after it, so
// a last name without its CR LF is not an entry.
CString ComposeDescriptor(const DescriptorForm& form, const CString& folder, const CString& codList) {
    CString text = DescriptorHead(form);
    int position = 0;
    while (position < codList.GetLength()) {
        int cr = codList.Find('\r', position);
        if (cr < 0) break;
        CString entry = codList.Mid(position, cr - position);
        uint32_t size = GetCodFileSize(platform::JoinPath(folder, entry));
        text += DescriptorCodPair(entry, GetSiblingNumber(entry), size);
        position = cr + 2;
    }
    return text;
}

}  // namespace

bool IsGenerateSuccess(const CString& message) {
    const std::string& text = message.bytes();
    return text.size() >= kSucceededBefore.size() + kSucceededAfter.size() && text.starts_with(kSucceededBefore) &&
           text.ends_with(kSucceededAfter);
}

uint32_t GetCodFileSize(CString path) {
    uint32_t size = 0;
    if (!platform::CurrentServices().FileSize(path, size)) {
        AfxMessageBox(kReadFailed, MB_OK, 0);
        return kSizeProbeFailed;
    }
    return size;
}

void CGeneratorDlg::OnOK() {
    if (m_strCodList.IsEmpty()) {
        AfxMessageBox(kNoCodFiles, MB_OK, 0);
        return;
    }
    UpdateData(TRUE);
    if (m_strName.IsEmpty() || m_strVendor.IsEmpty() || m_strVersion.IsEmpty() || m_strDescription.IsEmpty()) {
        AfxMessageBox(kFormIncomplete, MB_OK, 0);
        return;
    }
    if (!IsDigitsAndDots(m_strVersion)) {
        AfxMessageBox(kBadVersion, MB_OK, 0);
        return;
    }
    // The name becomes a file and maybe a folder inside the chosen folder.
    if (!IsUsableSoftwareName(m_strName)) {
        AfxMessageBox(kCreateFailed, MB_OK, 0);
        return;
    }

    CZipDllWrapper unzip;
    if (!ExpandLoneCod(unzip)) return;

    // The text goes to a new file beside the descriptor and replaces it only
    // once written whole, so a failed write never loses an existing one.
    platform::Services& services = platform::CurrentServices();
    CString tempPath;
    platform::FileHandle file = services.CreateTempFileIn(m_strFolder, tempPath);
    if (file == platform::kNoFile) {
        AfxMessageBox(kCreateFailed, MB_OK, 0);
        return;
    }
    CString text = ComposeDescriptor({m_strName, m_strDescription, m_strVendor, m_strVersion}, m_strFolder,
                                     m_strCodList);
    bool written = services.WriteToFile(file, text.bytes());
    written = services.CloseFile(file) && written;
    if (!written || !services.RenameOver(tempPath, platform::JoinPath(m_strFolder, m_strName + ".jad"))) {
        services.RemoveFile(tempPath);
        AfxMessageBox(kWriteFailed, MB_OK, 0);
        return;
    }
    AfxMessageBox(CString(kSucceededBefore) + m_strFolder + CString(kSucceededAfter), MB_OK, 0);
}
