/*
 * Checks a folder's listed files in memory and returns what would stop them installing as one
 * application. A check object reads the descriptors first, then the COD files, and keeps the
 * result of each read. Later passes compare those results: file names, module names, sibling
 * numbers, and lastly each descriptor against the files. Findings are filed under the entry they
 * concern, whichever pass makes them, and are flattened into listing order at the end. The message
 * texts are printf formats in two languages, so the values passed must fit both in number, type
 * and order.
 */
#include "cod/folder_check.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "cod/cod_module.h"
#include "cod/name_rules.h"
#include "platform/language.h"
#include "platform/sha1.h"

namespace {

// Every text the check shows, each saying what to do about it.
namespace text {

using platform::Text;

// Chinese first, then English; the values fill in in the same order.
inline constexpr Text kUnreadable = {"无法读取：请确认它是你有权读取的文件",
                                     "cannot be read: check that it is a file you may read"};
inline constexpr Text kSeveralPeriods = {
    "手机拒绝含有多个句点的文件名：请改名，只保留扩展名前的那个句点",
    "the device refuses a name with more than one period: rename it with only the period before the extension"};
inline constexpr Text kSecondApplication = {
    "是这个文件夹中 %s 之外的第二个程序：请让每个程序各用一个文件夹",
    "is a second application in this folder beside %s: give each application a folder of its own"};
inline constexpr Text kNotAModule = {
    "既不是模块也不是兄弟文件的压缩包（%s）：请换成原本编译出的文件",
    "is neither a module nor a sibling archive (%s): replace it with the file as it was built"};
// Takes the module's name twice, once for each %s; a format that repeats a value needs it passed
// again.
inline constexpr Text kNamedUnlikeItsModule = {"装的是模块 %s：请把文件改名为 %s.cod",
                                               "holds the module %s: rename the file %s.cod"};
inline constexpr Text kLeadingZero = {"兄弟编号 %s 以零开头：请把文件改名为 %s-%s.cod",
                                      "sibling number %s has a leading zero: rename the file %s-%s.cod"};
inline constexpr Text kRepeatedNumber = {"与 %s 的兄弟编号相同：只保留其中一个",
                                         "has the same sibling number as %s: keep only one of them"};
inline constexpr Text kOutOfRun = {
    "兄弟编号 %s 不在 1 到 %zu 的范围内：请按 1、2、3 依次编号，不要留空",
    "sibling number %s is outside the run 1 to %zu: number the siblings 1, 2, 3 and so on without gaps"};
inline constexpr Text kArchiveBesideSiblings = {
    "是与解压出的兄弟文件并存的打包压缩文件：只保留压缩文件或解压出的文件之一",
    "is a packed sibling archive beside extracted siblings: keep either the archive or the extracted files"};

inline constexpr Text kRepeatedAttribute = {"多次给出 %s：请对这个文件夹重新运行 jadgen",
                                            "gives %s more than once: run jadgen on this folder again"};
inline constexpr Text kUrlNotInFolder = {
    "%s 指向 %s，而它不在这个文件夹中：请对这个文件夹重新运行 jadgen",
    "%s names %s, which is not in this folder: run jadgen on this folder again"};
inline constexpr Text kSizeMissing = {"缺少 %s（对应 %s）：请对这个文件夹重新运行 jadgen",
                                      "has no %s for %s: run jadgen on this folder again"};
inline constexpr Text kSizeDiffers = {
    "给出的 %s 为 %s，但 %s 有 %zu 字节：请对这个文件夹重新运行 jadgen",
    "gives %s as %s, but %s has %zu bytes: run jadgen on this folder again"};
inline constexpr Text kSha1Differs = {"%s 与 %s 不符：请对这个文件夹重新运行 jadgen --sha1",
                                      "%s does not match %s: run jadgen with --sha1 on this folder again"};
inline constexpr Text kSha1Unavailable = {"无法检查 %s：系统的 SHA-1 出错",
                                          "cannot check %s: the system's SHA-1 failed"};
inline constexpr Text kWithoutUrl = {"给出了 %s 却没有 %s：请对这个文件夹重新运行 jadgen",
                                     "gives %s but no %s: run jadgen on this folder again"};
inline constexpr Text kCodNotNamed = {"没有列出 %s：请对这个文件夹重新运行 jadgen",
                                      "does not name %s: run jadgen on this folder again"};

}  // namespace text

// The values go through CString::Format's variable arguments, so each must be a plain type that
// matches its specifier: a const char* for %s, a size_t for %zu. Pass class strings through Text
// or c_str().
template <typename... Values>
CString Say(const platform::Text& format, Values... values) {
    CString said;
    said.Format(format.Get(), values...);
    return said;
}

// The cast gives a pointer into value, so value must outlive its use. A temporary passed inside a
// Say call lasts until that call returns.
const char* Text(const CString& value) { return static_cast<const char*>(value); }

struct ReadCod {
    size_t entry;
    CString fileName;
    bool readable = false;
    size_t size = 0;
    // A file that could not be read keeps this default, as if its contents had been refused;
    // readable tells the two cases apart.
    CodContents contents = UnreadableCod{};
    // Empty when no descriptor carries a hash, and also when hashing failed.
    std::optional<platform::Sha1Digest> sha1 = std::nullopt;
};

// A descriptor's RIM-COD-URL, -Size and -SHA1 attributes by their number
// suffix ("" or "-N"), each as first given.
struct DescriptorFile {
    // Index into the folder's entries, under which this descriptor's findings are filed.
    size_t entry;
    std::map<std::string, std::string> urls, sizes, hashes;
    std::vector<std::string> urlOrder;  // suffixes as the URLs come
    std::vector<std::string> repeated;  // attribute names given twice
};

// Drops a carriage return only at the end, where CR LF line ends leave one after the split at the
// newline.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// False for empty text, so an attribute name that ends in a bare hyphen is not taken as numbered.
bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Splits the content into lines and each line at its first colon, so a value may itself contain
// colons. Lines without a colon and attributes outside the table are passed over. Nothing is
// reported here; CheckDescriptor turns the result into findings.
DescriptorFile ParseDescriptor(size_t entry, std::string_view content) {
    // Pairs each prefix with the map it fills. No prefix begins another, so a line lands in one
    // map at most.
    static const std::pair<std::string_view, std::map<std::string, std::string> DescriptorFile::*> kAttributes[] = {
        {"RIM-COD-URL", &DescriptorFile::urls},
        {"RIM-COD-Size", &DescriptorFile::sizes},
        {"RIM-COD-SHA1", &DescriptorFile::hashes},
    };
    DescriptorFile descriptor{entry, {}, {}, {}, {}, {}};
    while (!content.empty()) {
        // The last line may lack a newline: find then gives npos, and the minimum makes the line
        // run to the end of the content.
        size_t end = std::min(content.find('\n'), content.size());
        std::string_view line = content.substr(0, end);
        // Skips the newline too, but never beyond the end, which remove_prefix does not allow.
        content.remove_prefix(std::min(end + 1, content.size()));
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        for (const auto& [prefix, member] : kAttributes) {
            if (!name.starts_with(prefix)) continue;
            std::string_view suffix = name.substr(prefix.size());
            // Accepts "RIM-COD-Size" and "RIM-COD-Size-12", but not "RIM-COD-Sizes" or
            // "RIM-COD-Size-x". The digits stay text, so "-1" and "-01" are different suffixes.
            if (!suffix.empty() && !(suffix.front() == '-' && IsDigits(suffix.substr(1)))) continue;
            // emplace leaves an existing value alone, so the first one given is the one checked
            // and a later one is only noted as repeated.
            auto [at, added] = (descriptor.*member).emplace(suffix, Trimmed(line.substr(colon + 1)));
            if (!added) descriptor.repeated.emplace_back(name);
            if (added && member == &DescriptorFile::urls) descriptor.urlOrder.emplace_back(suffix);
        }
    }
    return descriptor;
}

// "27 70 ee ..." in any case and spacing, as 20 bytes.
std::optional<platform::Sha1Digest> ParseSha1(std::string_view text) {
    std::string hex;
    for (char ch : text) {
        if (ch != ' ' && ch != '\t') hex += ch;
    }
    platform::Sha1Digest digest;
    // Needs two digits per byte, 40 in all. Checking before the loop keeps its indexing within
    // hex.
    if (hex.size() != 2 * digest.size()) return std::nullopt;
    auto value = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Two digits make one byte: '2' and 'E' give 2 << 4 | 14, which is 0x2E. Any other character
    // rejects the whole text.
    for (size_t i = 0; i < digest.size(); ++i) {
        int high = value(hex[2 * i]), low = value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

// The file's size in the descriptor's decimal spelling.
bool SizeMatches(std::string_view given, size_t size) { return given == std::to_string(size); }

// Holds one check's state. ReadEntries must run before the other passes, since they use m_cods and
// m_descriptors and keep pointers into m_cods, which must not grow after that.
class FolderCheck {
public:
    explicit FolderCheck(const std::vector<FolderEntry>& entries) : m_entries(entries), m_found(entries.size()) {}

    // Meant for one call per object: it moves the findings out, and a second call would read the
    // entries again. The order of the passes sets the order of findings within one entry.
    std::vector<Finding> Run() {
        ReadEntries();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (std::count(m_entries[i].fileName.bytes().begin(), m_entries[i].fileName.bytes().end(), '.') > 1)
                Add(i, text::kSeveralPeriods.Get());
        }
        CheckModules();
        CheckSiblings();
        for (const DescriptorFile& descriptor : m_descriptors) CheckDescriptor(descriptor);

        std::vector<Finding> findings;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            for (CString& found : m_found[i]) findings.push_back({m_entries[i].fileName, std::move(found)});
        }
        return findings;
    }

private:
    void Add(size_t entry, CString found) { m_found[entry].push_back(std::move(found)); }

    // Descriptors first: whether any carries a hash decides whether the
    // files are hashed while they are read.
    void ReadEntries() {
        bool wantHashes = false;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].kind != FolderEntryKind::Descriptor) continue;
            std::optional<std::string> content = m_entries[i].read();
            if (!content) {
                Add(i, text::kUnreadable.Get());
                continue;
            }
            m_descriptors.push_back(ParseDescriptor(i, *content));
            // One descriptor with a hash is enough to have every readable COD file hashed.
            wantHashes = wantHashes || !m_descriptors.back().hashes.empty();
        }
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].kind != FolderEntryKind::Cod) continue;
            // Added before reading, so an unreadable file still counts in the sibling numbering
            // and as present when a descriptor names it.
            ReadCod& cod = m_cods.emplace_back(ReadCod{i, m_entries[i].fileName});
            std::optional<std::string> bytes = m_entries[i].read();
            if (!bytes) {
                Add(i, text::kUnreadable.Get());
                continue;
            }
            cod.readable = true;
            cod.size = bytes->size();
            cod.contents = ReadCodContents(*bytes);
            if (wantHashes) cod.sha1 = platform::Sha1Of(*bytes);
        }
    }

    // Unreadable and refused files are left out before applications are counted, so neither can be
    // the first application. A sibling archive has no module name to compare but does count as an
    // application.
    void CheckModules() {
        const ReadCod* firstApplication = nullptr;
        for (const ReadCod& cod : m_cods) {
            if (!cod.readable) continue;
            if (auto* refusal = std::get_if<UnreadableCod>(&cod.contents)) {
                Add(cod.entry, Say(text::kNotAModule, refusal->In(platform::CurrentLanguage()).c_str()));
                continue;
            }
            if (auto* module = std::get_if<CodModule>(&cod.contents)) {
                // The comparison is exact, case included: a module "demo-1" in "Demo-1.cod" is
                // reported.
                if (module->own.name != CodFileStem(cod.fileName).bytes())
                    Add(cod.entry, Say(text::kNamedUnlikeItsModule, module->own.name.c_str(), module->own.name.c_str()));
            }
            // A name with a sibling number belongs to an application and is not one itself.
            if (!GetSiblingNumber(cod.fileName).IsEmpty()) continue;
            if (!firstApplication) {
                // The first in listing order is taken as the folder's own; each later one is
                // reported against it.
                firstApplication = &cod;
            } else {
                Add(cod.entry, Say(text::kSecondApplication, Text(firstApplication->fileName)));
            }
        }
    }

    void CheckSiblings() {
        // Files by the name before their sibling number, in listing order.
        std::map<std::string, std::vector<const ReadCod*>> groups;
        for (const ReadCod& cod : m_cods) groups[DeriveSoftwareName(cod.fileName).bytes()].push_back(&cod);
        for (const auto& [base, files] : groups) CheckSiblingGroup(base, files);
    }

    // Works from file names alone, apart from the archive test at the end, so files whose contents
    // were refused still hold their numbers.
    void CheckSiblingGroup(const std::string& base, const std::vector<const ReadCod*>& files) {
        std::map<std::string, const ReadCod*> byNumber;  // without leading zeros
        for (const ReadCod* cod : files) {
            CString number = GetSiblingNumber(cod->fileName);
            if (number.IsEmpty()) continue;
            std::string value = number.bytes();
            // Keeps at least one digit: "002" becomes "2", and "000", where no other digit is
            // found, becomes "0".
            value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
            if (value != number.bytes())
                Add(cod->entry, Say(text::kLeadingZero, Text(number), base.c_str(), value.c_str()));
            // Only the first file with a number enters the map. A repeat gets its own finding and
            // does not lengthen the run.
            auto [at, added] = byNumber.emplace(value, cod);
            if (!added) Add(cod->entry, Say(text::kRepeatedNumber, Text(at->second->fileName)));
        }
        // The numbers held must be exactly 1 to their count.
        const size_t count = byNumber.size();
        for (const auto& [value, cod] : byNumber) {
            // Comparing lengths first keeps stoul from throwing on a number too large for it. With
            // four siblings, a 23-digit number is already refused for having more than one digit.
            bool inRun = value != "0" && value.size() <= std::to_string(count).size() &&
                         std::stoul(value) <= count;
            if (!inRun) Add(cod->entry, Say(text::kOutOfRun, Text(GetSiblingNumber(cod->fileName)), count));
        }
        // The group includes the archive itself, so an archive alone is accepted.
        for (const ReadCod* cod : files) {
            if (std::holds_alternative<CodSiblingArchive>(cod->contents) && files.size() > 1)
                Add(cod->entry, text::kArchiveBesideSiblings.Get());
        }
    }

    // Matches the whole name exactly, so a URL with a path, such as "../Demo.cod", finds nothing.
    // The pointer is into m_cods; null means no such file is listed.
    const ReadCod* CodNamed(const std::string& fileName) const {
        auto found = std::find_if(m_cods.begin(), m_cods.end(),
                                  [&](const ReadCod& cod) { return cod.fileName.bytes() == fileName; });
        return found != m_cods.end() ? &*found : nullptr;
    }

    void CheckDescriptor(const DescriptorFile& descriptor) {
        const size_t at = descriptor.entry;
        for (const std::string& name : descriptor.repeated) Add(at, Say(text::kRepeatedAttribute, name.c_str()));
        // Follows the descriptor's own order; the map would put "-10" before "-2".
        for (const std::string& suffix : descriptor.urlOrder) {
            const std::string& url = descriptor.urls.at(suffix);
            const std::string urlName = "RIM-COD-URL" + suffix, sizeName = "RIM-COD-Size" + suffix,
                              sha1Name = "RIM-COD-SHA1" + suffix;
            const ReadCod* cod = CodNamed(url);
            if (!cod) {
                Add(at, Say(text::kUrlNotInFolder, urlName.c_str(), url.c_str()));
                continue;
            }
            // The file already has its own finding, and there is no size or hash to compare.
            if (!cod->readable) continue;
            // A size is required and compared as text, so "0664" does not match 664 bytes and no
            // number is parsed that could overflow.
            auto size = descriptor.sizes.find(suffix);
            if (size == descriptor.sizes.end()) {
                Add(at, Say(text::kSizeMissing, sizeName.c_str(), url.c_str()));
            } else if (!SizeMatches(size->second, cod->size)) {
                Add(at, Say(text::kSizeDiffers, sizeName.c_str(), size->second.c_str(), url.c_str(), cod->size));
            }
            auto hash = descriptor.hashes.find(suffix);
            // Hashes are optional, unlike sizes.
            if (hash == descriptor.hashes.end()) continue;
            // This descriptor carries a hash, so the files were hashed while being read; an empty
            // digest here means the hashing failed.
            if (!cod->sha1) {
                Add(at, Say(text::kSha1Unavailable, sha1Name.c_str()));
            } else if (ParseSha1(hash->second) != cod->sha1) {
                // Also reached when the given hash cannot be parsed, since an empty optional never
                // equals a digest.
                Add(at, Say(text::kSha1Differs, sha1Name.c_str(), url.c_str()));
            }
        }
        CheckAttributesWithoutUrl(descriptor, descriptor.sizes, "RIM-COD-Size");
        CheckAttributesWithoutUrl(descriptor, descriptor.hashes, "RIM-COD-SHA1");
        // The reverse direction: each COD file listed, siblings and unreadable ones included, must
        // be the value of some URL.
        for (const ReadCod& cod : m_cods) {
            bool named = std::any_of(descriptor.urls.begin(), descriptor.urls.end(),
                                     [&](const auto& url) { return url.second == cod.fileName.bytes(); });
            if (!named) Add(at, Say(text::kCodNotNamed, Text(cod.fileName)));
        }
    }

    // Finds sizes and hashes that the loop over the URLs never looks up, because their suffix has
    // no URL.
    void CheckAttributesWithoutUrl(const DescriptorFile& descriptor, const std::map<std::string, std::string>& given,
                                   const std::string& prefix) {
        for (const auto& [suffix, value] : given) {
            if (!descriptor.urls.contains(suffix))
                Add(descriptor.entry, Say(text::kWithoutUrl, (prefix + suffix).c_str(), ("RIM-COD-URL" + suffix).c_str()));
        }
    }

    // A reference, so the caller's entries must outlive the check.
    const std::vector<FolderEntry>& m_entries;
    // One list per entry, at the same index as in m_entries.
    std::vector<std::vector<CString>> m_found;
    std::vector<ReadCod> m_cods;
    std::vector<DescriptorFile> m_descriptors;
};

}  // namespace

std::vector<Finding> CheckFolder(const std::vector<FolderEntry>& entries) { return FolderCheck(entries).Run(); }
