#pragma once
// The document session: the one object of a writer that knows which document is open, which
// file it came from, the format a plain Save writes, and whether there are unsaved changes. Every
// file comes in through open and goes out through save, save as, save a copy or rename.
//
// Operations that wait on the user or on files finish through their `done` callback, which may be
// called before the operation returns (the command line answers at once) or later (the page). The
// session must outlive the operations it has started.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "session/ports.h"
#include "session/reasons.h"
#include "session/ui.h"

namespace oru::session {

// The state record; each operation replaces it with a new one.
struct SessionState {
    std::optional<std::string> name;  // null: never saved ("Untitled")
    Format format = Format::docx;     // what a plain Save writes
    Format base = Format::docx;       // the writer document underneath: docx or odt
    std::optional<TextFile> file;     // text and Markdown documents
    std::vector<std::string> opened;  // loss texts of the open (Markdown)
    Handle handle;
    Origin origin;
    Document saved;                   // the value last loaded or saved
    bool is_new = false;
    std::optional<std::string> author;
    std::uint64_t size = 0;
    std::optional<std::vector<std::string>> losses;  // of the last save or copy
    std::vector<std::string> pending;                // of the save in progress
    int opens = 0;
    bool open = false;
    bool download_explained = false;
};

struct SessionPorts {
    Formats formats;
    Host host;
    Editor editor;
    Ui ui;
    std::optional<Journal> journal;
    std::function<std::string()> now;  // ISO 8601; the clock when empty
    std::function<std::optional<std::string>()> user_name;
    std::function<void(const std::string& name, const Handle&)> on_file;
    std::function<CommentRanges(const Document&)> comment_ranges;
    Facts facts;
};

// A file read into a document, before it replaces the open one.
struct Loaded {
    Format format = Format::docx;
    Format base = Format::docx;
    Document doc;
    Origin origin;
    std::optional<TextFile> file;
    std::vector<std::string> opened;
};

struct ReadFailure {
    Reason reason;
    std::optional<std::string> code;
};

struct Details {
    std::optional<std::string> name;
    Format format = Format::docx;
    std::uint64_t size = 0;
    std::vector<std::pair<std::string, int>> kept;
    std::optional<std::vector<std::string>> losses;
    int external = 0;
    int changes = 0;
    int format_changes = 0;
};

// The current time as ISO 8601 UTC with milliseconds ("2026-12-13T14:05:09.120Z").
std::string iso_now();

class Session {
public:
    using Done = std::function<void(bool)>;

    explicit Session(SessionPorts ports);

    void open_item(const FileItem& item, Done done);
    void open_bytes(Bytes bytes, std::optional<std::string> name, Handle handle, bool is_new, Done done);
    void new_document(Format f, Done done);
    void save(Done done);
    void save_as(Done done);
    void save_copy(Format f, Done done);
    void rename(const std::string& name, Done done);
    void print();
    bool recover(const JournalEntry& entry);
    void close();
    void adopt(Document doc);
    void record_event(const JournalEvent& event);
    Details details() const;

    // Reads bytes into a document as an open would, without touching the session.
    std::variant<Loaded, ReadFailure> read_document(ByteView bytes, const std::optional<std::string>& name);

    bool has() const { return state_.open; }
    const std::optional<std::string>& name() const { return state_.name; }
    Format format() const { return state_.format; }
    bool dirty() const;
    // "file.save" when files can be written back, else "file.download".
    std::string save_label() const;
    int opens() const { return state_.opens; }
    const std::vector<std::string>& opened_losses() const { return state_.opened; }
    Origin origin() const { return state_.origin; }
    const SessionState& state() const { return state_; }

private:
    struct Prepared {
        Bytes bytes;
        std::vector<std::string> losses;
    };

    Adapter& adapter(Format f);
    std::string t(std::string_view key, const i18n::Params& params = {}) const;
    std::string now() const;
    std::optional<std::string> user_name() const;
    std::string display_name() const;
    std::optional<std::string> save_author() const;
    std::vector<std::string> texts(const LossRecord& record) const;

    void report(Reason reason, std::optional<std::string> name, std::optional<std::string> code = std::nullopt);
    void ask_discard(std::function<void(bool)> go);
    void commit_open(Loaded loaded, const Bytes& bytes, std::optional<std::string> name, Handle handle, bool is_new);
    Prepared prepare(Format f, const Document& doc, bool copy, const std::optional<std::string>& author);
    void confirm_save(const Document& doc, const std::optional<std::string>& author, Done done,
                      std::function<void(Prepared)> go);
    void mark_saved(const Document& doc, const std::optional<std::string>& author, std::size_t size);
    void explain_download();
    void changed();

    SessionPorts ports_;
    SessionState state_;
    // Counts the documents this session has held (open, recover, adopt, close). An answer from the
    // device that arrives after the document was replaced must not touch the new one.
    std::uint64_t generation_ = 0;
    std::vector<std::unique_ptr<Adapter>> adapters_;
};

}  // namespace oru::session
