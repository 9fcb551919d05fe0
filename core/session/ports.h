#pragma once
// What the session reaches outside itself: the format modules, file access on the device, the
// editor, the crash-recovery journal and the document facts. The session never looks inside a
// document, an origin, a handle or a history: it keeps them, hands them back, and compares
// documents by identity (an unchanged document is the very same value).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "session/format.h"
#include "session/losses.h"
#include "session/reasons.h"

namespace oru::session {

using Document = std::shared_ptr<const void>;  // an immutable writer document
using Origin = std::shared_ptr<const void>;    // what an adapter returned beside the document
using Handle = std::shared_ptr<const void>;    // a file handle that can be written back
using History = std::shared_ptr<const void>;   // an undo history rebuilt by the journal
using CommentRanges = std::shared_ptr<const void>;

// How a text or Markdown file was written, so that a save writes it the same way.
struct TextFile {
    std::string encoding;  // "utf-8", "utf-8-bom", "utf-16le", "utf-16be", "windows-1252"
    std::string eol;       // "\r\n", "\n" or "\r"
    friend bool operator==(const TextFile&, const TextFile&) = default;
};
inline const TextFile kTextDefault{"utf-8", "\r\n"};
inline const TextFile kMarkdownDefault{"utf-8", "\n"};

struct SaveOptions {
    std::string now;                         // ISO 8601
    std::optional<std::string> user_name;
    std::optional<std::string> author;
    CommentRanges comment_ranges;            // same-format saves only; null when there are none
};

struct Opened {
    Document doc;
    Origin origin;
};

struct Saved {
    Bytes bytes;
    std::vector<std::string> losses;  // the writer's own finished phrases
};

// A DOCX or ODT adapter: opens bytes into a document and saves a document against its origin.
class Adapter {
public:
    virtual ~Adapter() = default;
    virtual Format kind() const = 0;
    virtual Opened open(ByteView bytes, std::string_view name) = 0;
    virtual Saved save(const Document& doc, const Origin& origin, const SaveOptions& options) = 0;
};

struct Decoded {
    std::string text;
    TextFile file;
};
struct Encoded {
    Bytes bytes;
    bool fell_back = false;  // the encoding could not hold the text: written as UTF-8
};
struct TextWritten {
    Bytes bytes;
    LossRecord losses;
};
struct MarkdownRead {
    Document doc;
    LossRecord losses;
};
struct MarkdownWritten {
    std::string text;
    LossRecord losses;
};
struct Converted {
    Document doc;
    LossRecord losses;
};

// The format modules. Any of them may throw; an oru::Error's code is what the user sees under
// Details.
struct Formats {
    std::function<std::unique_ptr<Adapter>(Format)> make_adapter;  // docx and odt; made on first use
    std::function<std::optional<Decoded>(ByteView)> decode_text;   // nullopt: not a text file
    std::function<Encoded(std::string_view text, const TextFile&)> encode_text;
    std::function<Document(std::string_view text, const Document& blank)> read_text;
    std::function<TextWritten(const Document&, const TextFile&)> write_text;
    std::function<MarkdownRead(std::string_view text, const Document& blank)> read_markdown;
    std::function<MarkdownWritten(const Document&)> write_markdown;
    std::function<Bytes(std::string_view now)> blank_docx;
    std::function<Bytes()> blank_odt;
    // The document converted for a blank document of another format (copies).
    std::function<Converted(const Document&, Format target, const Document& blank)> convert;
    // docx or odt: what a document given without a file says it is.
    std::function<Format(const Document&)> format_of;
};

// A file the user chose, dropped or had launched: its name and declared size when known, and
// its handle when the platform gives one.
struct FileItem {
    std::optional<std::string> name;
    std::optional<std::uint64_t> size;
    Handle handle;
};

struct ReadFile {
    std::string name;
    Bytes bytes;
    Handle handle;
};

struct SaveAsAnswer {
    enum class Outcome { written, downloaded, cancelled };
    Outcome outcome = Outcome::written;
    std::string name;
    Handle handle;  // null when downloaded
};

struct RenameAnswer {
    bool ok = false;
    std::optional<std::string> name;  // the name the file now has, when the host says
};

// File access on the device. Every operation answers once, possibly later.
struct Host {
    std::function<bool()> write_back;  // whether files can be written back through handles
    std::function<void(const FileItem&, std::function<void(std::optional<ReadFile>)>)> read;  // nullopt: failed
    // After a failed read, a reason more precise than `read` when the device knows one: `missing`
    // (there is no such file) or `memory`. Nothing, or an empty member: `read`.
    std::function<std::optional<Reason>(const FileItem&)> read_failure;
    std::function<void(const Handle&, const Bytes&, std::function<void(bool ok)>)> save;
    // nullopt: failed
    std::function<void(const std::string& name, const Bytes&, std::string_view mime,
                       std::function<void(std::optional<SaveAsAnswer>)>)>
        save_as;
    std::function<void(const Handle&, const std::string& name, std::function<void(RenameAnswer)>)> rename;
    std::function<void()> print;
};

struct Editor {
    std::function<Document()> doc;  // the current document
    std::function<void(const Document&, const History&)> load;
};

struct JournalEvent {
    std::string kind;  // "tr", "undo", "redo", "saved"
    std::shared_ptr<const void> data;
};

struct JournalBase {
    Bytes bytes;
    std::optional<std::string> name;
    Format format = Format::docx;
    Handle handle;
    bool is_new = false;
};

struct JournalEntry {
    Bytes bytes;
    std::optional<std::string> name;
    Handle handle;
    bool is_new = false;
    std::vector<JournalEvent> events;
};

struct Replayed {
    Document doc;
    Document saved;  // the document as of the last "saved" event; null when there was none
    History history;
};

// The crash-recovery journal; every member may be left empty.
struct Journal {
    std::function<void(const JournalBase&)> set_base;
    std::function<void()> clear_base;
    std::function<void(const std::string& name)> rename;
    // An editor event, with the origin whose source objects the journal stores as references.
    std::function<void(const JournalEvent&, const Origin&, bool dirty)> record;
    std::function<void(const std::vector<JournalEvent>&, bool dirty)> restore;
    std::function<std::optional<Replayed>(const Document& base, const std::vector<JournalEvent>&)> replay;
};

// Facts of the details dialog that need to look inside the document.
struct Facts {
    std::function<std::vector<std::pair<std::string, int>>(const Document&)> kept;  // island kind, count
    std::function<int(const Origin&, Format base)> external;
    std::function<int(const Document&)> changes;
    std::function<int(const Document&, const Origin&)> format_changes;
};

}  // namespace oru::session
