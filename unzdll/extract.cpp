#include "unzdll/extract.h"

#include <algorithm>
#include <limits>

#include "platform/threads.h"
#include "unzdll/file_pattern.h"
#include "unzdll/file_system.h"
#include "unzdll/member_data.h"
#include "unzdll/member_name.h"

namespace unzdll {
namespace {

#if defined(_WIN32)
constexpr bool kWindowsNameRules = true;
#else
constexpr bool kWindowsNameRules = false;
#endif

// Below both of these an extraction stays on the calling thread: starting
// threads would cost more than they save.
constexpr std::size_t kThreadedMinFiles = 16;
constexpr std::uint64_t kThreadedMinBytes = 1 << 20;
// Enough to keep inflating and writing busy; each thread holds two chunks.
constexpr std::size_t kMaxThreads = 8;
// How many files each thread may finish ahead of the one put in place
// next; each waits with a folder open.
constexpr std::size_t kFilesAheadPerThread = 4;

// Why a member cannot be extracted, as far as the archive alone tells.
std::optional<Fault> CheckMember(const Member& member, const std::variant<MemberLocation, Fault>& location) {
    if (std::optional<std::string> refusal = CheckMemberName(member.name, kWindowsNameRules)) {
        return Fault{UNZ_ERR_NAME, std::move(*refusal)};
    }
    if (member.IsSymlink()) return Fault{UNZ_ERR_LINK, "it is stored as a symbolic link, which is not made"};
    if (std::optional<Fault> unsupported = CheckSupported(member)) return unsupported;
    if (const Fault* fault = std::get_if<Fault>(&location)) return *fault;
    return std::nullopt;
}

std::string Refusal(const Member& member, const Fault& fault) {
    return "Cannot extract " + QuotedName(member.name) + ": " + fault.message + ".";
}

// The content the members will write, or the largest value when their sum
// does not fit in 64 bits.
std::uint64_t ContentSize(const std::vector<const Member*>& members) {
    std::uint64_t total = 0;
    for (const Member* member : members) {
        if (total > std::numeric_limits<std::uint64_t>::max() - member->uncompressedSize) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        total += member->uncompressedSize;
    }
    return total;
}

// Decodes members into their files through a buffer and an inflate state
// of its own.
class MemberWriter {
public:
    // Fills file with the content of the checked member. A fault in reading
    // the archive is kept in readFault too, as it is the archive's, not the
    // member's.
    std::optional<Fault> Fill(const ArchiveReader& archive, const Member& member, const MemberLocation& location,
                              OutputFile& file, std::optional<Fault>& readFault) {
        RangeReader stored(archive, location.dataOffset, location.End(), buffer_);
        std::optional<Fault> fault = decoder_.Decode(stored, member, [&](ByteView chunk) { return file.Write(chunk); });
        readFault = stored.Failure();
        return fault;
    }

private:
    MemberDecoder decoder_;
    ReadBuffer buffer_ = ReadBuffer(kMemberChunkSize);
};

// Writes the file members on threads of its own, ahead of the calling
// thread, which takes them in member order and puts them in place. A file
// written ahead makes no folder and takes no final name before then, so
// the files not taken, removed with the writer, leave nothing behind.
class AheadWriter {
public:
    AheadWriter(const ArchiveReader& archive, TargetFolder& folder, const MemberLocations& locations,
                std::vector<const Member*> files, std::size_t threads)
        : archive_(archive),
          folder_(folder),
          locations_(locations),
          files_(std::move(files)),
          window_(threads * kFilesAheadPerThread),
          slots_(files_.size()),
          threads_(threads, [this] { Work(); }) {}

    ~AheadWriter() {
        {
            platform::ScopedLock lock(mutex_);
            stopping_ = true;
            changed_.WakeAll();
        }
        threads_.Join();
    }

    AheadWriter(const AheadWriter&) = delete;
    AheadWriter& operator=(const AheadWriter&) = delete;

    bool Running() const { return threads_.Started() > 0; }

    // The next file member's file, finished, or nothing when anything went
    // wrong with it: the calling thread then writes that member itself, so
    // that it fails, if it does, just as it would in order.
    std::unique_ptr<OutputFile> TakeNext() {
        platform::ScopedLock lock(mutex_);
        while (!slots_[taken_].done) changed_.Wait(mutex_);
        std::unique_ptr<OutputFile> file = std::move(slots_[taken_].file);
        ++taken_;
        changed_.WakeAll();
        return file;
    }

private:
    struct Slot {
        bool done = false;
        std::unique_ptr<OutputFile> file;
    };

    void Work() {
        std::optional<MemberWriter> writer;
        for (;;) {
            std::size_t job = 0;
            {
                platform::ScopedLock lock(mutex_);
                while (!stopping_ && next_ < files_.size() && next_ >= taken_ + window_) changed_.Wait(mutex_);
                if (stopping_ || next_ == files_.size()) return;
                job = next_++;
            }
            std::unique_ptr<OutputFile> file = WriteAhead(*files_[job], writer);
            platform::ScopedLock lock(mutex_);
            slots_[job] = Slot{true, std::move(file)};
            changed_.WakeAll();
        }
    }

    std::unique_ptr<OutputFile> WriteAhead(const Member& member, std::optional<MemberWriter>& writer) noexcept {
        try {
            if (!writer) writer.emplace();
            std::variant<std::unique_ptr<OutputFile>, Fault> fileOrFault =
                folder_.StartFileAhead(SplitMemberPath(member.name));
            auto* file = std::get_if<std::unique_ptr<OutputFile>>(&fileOrFault);
            if (file == nullptr) return nullptr;
            std::optional<Fault> readFault;
            if (writer->Fill(archive_, member, std::get<MemberLocation>(locations_[member.index]), **file, readFault) ||
                (*file)->Finish()) {
                return nullptr;
            }
            return std::move(*file);
        } catch (...) {
            return nullptr;
        }
    }

    const ArchiveReader& archive_;
    TargetFolder& folder_;
    const MemberLocations& locations_;
    const std::vector<const Member*> files_;
    const std::size_t window_;
    platform::ProcessMutex mutex_;
    platform::ProcessCondition changed_;  // a file written or taken, or the writers stopping
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // the first file no thread has taken up
    std::size_t taken_ = 0;  // the first file the calling thread has not taken
    bool stopping_ = false;
    platform::ThreadGroup threads_;  // last, so that it starts when all else is ready
};

class Extraction {
public:
    Extraction(const ArchiveReader& archive, const FaultReporter& report) : archive_(archive), report_(report) {}

    void Run(std::span<const std::string_view> filePatterns) {
        std::variant<CentralDirectory, Fault> directoryOrFault = ReadCentralDirectory(archive_);
        if (const Fault* fault = std::get_if<Fault>(&directoryOrFault)) return Report(*fault);
        const CentralDirectory& directory = std::get<CentralDirectory>(directoryOrFault);
        progress_.membersTotal = static_cast<std::uint32_t>(directory.members.size());

        std::variant<MemberLocations, Fault> locationsOrFault = LocateMembers(archive_, directory);
        if (const Fault* fault = std::get_if<Fault>(&locationsOrFault)) return Report(*fault);
        const MemberLocations& locations = std::get<MemberLocations>(locationsOrFault);

        std::vector<const Member*> chosen;
        for (const Member& member : directory.members) {
            if (MatchesAnyFilePattern(filePatterns, member.name)) chosen.push_back(&member);
        }
        if (!CheckAll(chosen, locations)) return;

        std::variant<std::unique_ptr<TargetFolder>, Fault> folderOrFault = TargetFolder::OpenCurrent();
        if (const Fault* fault = std::get_if<Fault>(&folderOrFault)) return Report(*fault);
        TargetFolder& folder = *std::get<std::unique_ptr<TargetFolder>>(folderOrFault);
        const std::uint64_t contentSize = ContentSize(chosen);
        if (!CheckRoom(folder, contentSize)) return;

        std::vector<const Member*> files;
        std::copy_if(chosen.begin(), chosen.end(), std::back_inserter(files),
                     [](const Member* member) { return !member->IsDirectory(); });
        std::optional<AheadWriter> ahead;
        if (const std::size_t threads = WritingThreads(files.size(), contentSize); threads > 0) {
            ahead.emplace(archive_, folder, locations, std::move(files), threads);
            if (!ahead->Running()) ahead.reset();
        }

        for (const Member* member : chosen) {
            std::unique_ptr<OutputFile> written = ahead && !member->IsDirectory() ? ahead->TakeNext() : nullptr;
            std::optional<Fault> fault =
                written ? written->Commit() : Write(*member, std::get<MemberLocation>(locations[member->index]), folder);
            // The files written ahead of a failing member are never put in place.
            if (fault) ahead.reset();
            if (readFault_) return Report(*readFault_, member->index);
            if (fault) {
                return Report({fault->code, Refusal(*member, *fault) + " Nothing more is extracted."}, member->index);
            }
            ++progress_.membersDone;
            // A report without an error code names each file written.
            if (!member->IsDirectory()) Report({UNZ_OK, member->name}, member->index);
        }
    }

private:
    void Report(const Fault& fault, std::uint32_t memberIndex = UNZ_NO_MEMBER) { report_(fault, memberIndex, progress_); }

    // Whether no chosen member would be refused; reports the first of those
    // that would, and how many there are.
    bool CheckAll(const std::vector<const Member*>& chosen, const MemberLocations& locations) {
        const Member* first = nullptr;
        std::optional<Fault> firstFault;
        std::size_t refused = 0;
        for (const Member* member : chosen) {
            std::optional<Fault> fault = CheckMember(*member, locations[member->index]);
            if (!fault) continue;
            if (++refused == 1) {
                first = member;
                firstFault = std::move(fault);
            }
        }
        if (refused == 0) return true;
        const std::string count = refused == 1 ? " It is the archive's only member refused;"
                                               : " It is the first of " + std::to_string(refused) + " members refused;";
        Report({firstFault->code, Refusal(*first, *firstFault) + count + " nothing is extracted."}, first->index);
        return false;
    }

    bool CheckRoom(TargetFolder& folder, std::uint64_t needed) {
        std::variant<std::uint64_t, Fault> freeOrFault = folder.FreeBytes();
        if (const Fault* fault = std::get_if<Fault>(&freeOrFault)) {
            Report(*fault);
            return false;
        }
        const std::uint64_t free = std::get<std::uint64_t>(freeOrFault);
        if (needed <= free) return true;
        Report({UNZ_ERR_WRITE, "The archive's members need " + std::to_string(needed) + " bytes, more than the " +
                                   std::to_string(free) + " bytes free in the target folder; nothing is extracted."});
        return false;
    }

    // Writes one checked member on the calling thread.
    std::optional<Fault> Write(const Member& member, const MemberLocation& location, TargetFolder& folder) {
        const std::vector<std::string_view> path = SplitMemberPath(member.name);
        if (member.IsDirectory()) return folder.MakeFolders(path);

        std::variant<std::unique_ptr<OutputFile>, Fault> fileOrFault = folder.StartFile(path);
        if (Fault* fault = std::get_if<Fault>(&fileOrFault)) return std::move(*fault);
        OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(fileOrFault);
        if (std::optional<Fault> fault = writer_.Fill(archive_, member, location, file, readFault_)) return fault;
        return file.Commit();
    }

    const ArchiveReader& archive_;
    const FaultReporter& report_;
    Progress progress_;
    MemberWriter writer_;
    std::optional<Fault> readFault_;
};

}  // namespace

std::size_t WritingThreads(std::size_t files, std::uint64_t contentSize) {
    if (files < kThreadedMinFiles || contentSize < kThreadedMinBytes) return 0;
    const std::size_t threads = std::min<std::size_t>(platform::ProcessorCount(), kMaxThreads);
    return threads > 1 ? threads : 0;
}

void ExtractArchive(const ArchiveReader& archive, std::span<const std::string_view> filePatterns,
                    const FaultReporter& report) {
    Extraction(archive, report).Run(filePatterns);
}

}  // namespace unzdll
