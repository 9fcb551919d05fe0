// The session driven through fake formats, a fake device and a scripted user.
#include "session/session.h"

#include <gtest/gtest.h>

#include <deque>

#include "fakes.h"
#include "i18n/messages.h"

namespace {

using namespace oru::session;
using fakes::doc_of;
using fakes::docx_file;
using fakes::FakeAdapter;
using fakes::make_doc;
using fakes::odt_file;
using oru::Bytes;

// Written bytes are compared as text, so expectations can be plain strings such as
// docx_file("changed") or the fake encoder's output.
std::string text_of(const Bytes& b) { return std::string(oru::as_chars(b)); }

// Names a line end for the fake encoder's header: "\r\n" gives "crlf", "\n" gives "lf", and
// anything else, such as "\r", gives "cr".
std::string eol_name(const std::string& eol) { return eol == "\r\n" ? "crlf" : eol == "\n" ? "lf" : "cr"; }

// Each port's state lives in fields here. ports() wires lambdas over those fields, and SetUp
// builds a Session on them. A test scripts answers and device flags first, then runs an operation
// and reads back what the fakes recorded.
class SessionTest : public ::testing::Test {
protected:
    // Passed to translate_with for ui.t, so questions, notes and failure messages come out as the
    // English strings the tests compare.
    oru::i18n::Messages messages;
    // The editor's document: editor.doc returns it, editor.load replaces it, and edit() swaps in a
    // new value.
    Document current = make_doc("");
    // Set by editor.load; after recover it holds the shared int that the fake replay built from
    // the event count.
    History loaded_history;

    // The user: answers in order; an unscripted question is closed ("cancel").
    std::deque<std::string> answers;
    // Every question put, in order, including those closed by the default "cancel".
    std::vector<Question> asked;
    // Every failure reported, in order; last_reason reads the back one.
    std::vector<Failure> reports;
    std::vector<std::string> notes;
    // Counts ui.changed calls; one successful open gives one.
    int changes = 0;

    // The device.
    bool write_back = true;
    // When set, save calls back with false, unless defer_writes holds the callback.
    bool fail_write = false;
    // When set, save keeps its callback in pending_write instead of calling it, so a test can edit
    // or open while a write is still running.
    bool defer_writes = false;
    // Only the most recent deferred callback is kept; a second deferred save replaces it.
    std::function<void(bool)> pending_write;
    // Each save call's handle and bytes, recorded before its outcome, so a failed write still
    // appears here.
    std::vector<std::pair<Handle, std::string>> written;
    // Defaults to a written outcome with an empty name, which save_as fills with the proposed
    // name; nullopt makes the picker's callback get nothing, which a test expects to be reported
    // as a write failure.
    std::optional<SaveAsAnswer> save_as_answer = SaveAsAnswer{SaveAsAnswer::Outcome::written, "", nullptr};
    // What one save_as call received: the proposed name, the mime type and the bytes as text.
    struct SaveAsCall {
        std::string name, mime, bytes;
    };
    std::vector<SaveAsCall> save_as_calls;
    // Handed to every read callback; left empty, the read gives nothing and the session reports a
    // read failure.
    std::optional<ReadFile> read_answer;
    std::optional<Reason> read_failure;  // what the device says after a failed read
    // When set, decode_text throws std::bad_alloc, which the test expects to be reported as the
    // memory reason.
    bool decode_runs_out = false;
    int reads = 0;
    // The flag says whether the device rename worked; a name in the second field replaces the
    // asked-for one, as with "b2 (1).docx".
    RenameAnswer rename_answer{true, std::nullopt};
    // Names passed to the device; a document without a handle is renamed without a call here.
    std::vector<std::string> renames;
    int prints = 0;
    // Each on_file call as "name@handle", with "-" for a null handle.
    std::vector<std::string> files_seen;

    // The formats.
    std::vector<TextFile> encodes;
    // The time string each blank DOCX was built with; one entry per blank DOCX.
    std::vector<std::string> blank_stamps;
    // The last adapter made for each format. The session owns it through the returned unique_ptr;
    // this map holds only a raw pointer, so tests can read last_options.
    std::map<Format, FakeAdapter*> adapters;
    // Returned by user_name; a test changes it to check that a new document keeps its first
    // author.
    std::optional<std::string> user = "Ada";

    // Each journal call as one line, such as "base a.docx docx", "event saved clean" or "restore 3
    // dirty".
    std::vector<std::string> journal;
    // Declared after every field its port lambdas capture, so it is destroyed first.
    std::unique_ptr<Session> s;

    // A handle is a new shared string holding the name. Handles compare by pointer, so two calls
    // with one name give different handles.
    Handle handle(const std::string& name) { return std::make_shared<std::string>(name); }
    // Reads the name back through a static cast, which holds only for handles made by handle(); a
    // null handle gives "-".
    static std::string handle_name(const Handle& h) { return h ? *std::static_pointer_cast<const std::string>(h) : "-"; }

    // The fake encoder records the requested description, prefixes "<encoding,eol>" and writes
    // each '\n' as the eol. For example, "# café\n" with windows-1252 and "\r\n" gives
    // "<windows-1252,crlf># café\r\n".
    oru::session::Encoded encode(std::string_view text, const TextFile& file) {
        encodes.push_back(file);
        TextFile used = file;
        // Falls back only when windows-1252 is asked for and the text holds U+2192, the one
        // character this fake treats as outside that encoding; the output header then says utf-8.
        bool fell_back = used.encoding == "windows-1252" && text.find("\u2192") != std::string_view::npos;
        if (fell_back) used.encoding = "utf-8";
        std::string out;
        // Only '\n' is rewritten; a '\r' already in the text passes through unchanged.
        for (char c : text) out += c == '\n' ? used.eol : std::string(1, c);
        return {oru::to_bytes("<" + used.encoding + "," + eol_name(used.eol) + ">" + out), fell_back};
    }

    // Every lambda captures this, so the ports stay valid only while the fixture lives.
    SessionPorts ports() {
        SessionPorts p;
        Formats& f = p.formats;
        // Remembers each new adapter by format before handing ownership to the session.
        f.make_adapter = [this](Format k) {
            auto a = std::make_unique<FakeAdapter>(k);
            adapters[k] = a.get();
            return a;
        };
        // Bytes with a NUL are undecodable, which the table test expects as the unknown reason. A
        // leading "W1252:" marks windows-1252 and is stripped. The eol follows the first line
        // break, so "line\rnext\r" gives "\r"; text with no break keeps kTextDefault.
        f.decode_text = [this](oru::ByteView bytes) -> std::optional<Decoded> {
            if (decode_runs_out) throw std::bad_alloc();
            std::string s(oru::as_chars(bytes));
            if (s.find('\0') != std::string::npos) return std::nullopt;
            Decoded d{s, kTextDefault};
            // rfind from position 0 matching at 0 is a starts-with test.
            if (s.rfind("W1252:", 0) == 0) {
                d.file.encoding = "windows-1252";
                d.text = s.substr(6);
            }
            auto lb = d.text.find_first_of("\r\n");
            if (lb != std::string::npos)
                d.file.eol = d.text[lb] == '\n' ? "\n" : d.text.compare(lb, 2, "\r\n") == 0 ? "\r\n" : "\r";
            return d;
        };
        f.encode_text = [this](std::string_view text, const TextFile& file) { return encode(text, file); };
        // Builds a fake document from the text and ignores the Document argument.
        f.read_text = [](std::string_view text, const Document&) { return make_doc(std::string(text)); };
        // "<b>" adds the loss kind "html", which the open test expects shown as "raw HTML (1)".
        // "BADMD" throws an oru::Error whose code the session must report as damage.
        f.read_markdown = [](std::string_view text, const Document&) {
            MarkdownRead r{make_doc(std::string(text)), {}};
            if (text.find("<b>") != std::string_view::npos) r.losses.add("html");
            if (text.find("BADMD") != std::string_view::npos) throw oru::Error("md/limit-exceeded", "md.parse: too deep");
            return r;
        };
        // Writes the text unchanged and passes on the document's md_losses as the writer's losses.
        f.write_markdown = [](const Document& d) {
            MarkdownWritten w{doc_of(d)->text, {}};
            for (const auto& k : doc_of(d)->md_losses) w.losses.add(k);
            return w;
        };
        // Encodes through the same fake as encode_text and adds the "encoding" loss when the
        // encoder fell back; the Markdown test expects that loss in the save question.
        f.write_text = [this](const Document& d, const TextFile& file) {
            auto e = encode(doc_of(d)->text, file);
            TextWritten w{e.bytes, {}};
            for (const auto& k : doc_of(d)->md_losses) w.losses.add(k);
            if (e.fell_back) w.losses.add("encoding");
            return w;
        };
        // Records the time it was given, so tests can check that text documents stand on a stamped
        // blank and that ODT does not.
        f.blank_docx = [this](std::string_view now) {
            blank_stamps.emplace_back(now);
            return oru::to_bytes(docx_file(""));
        };
        f.blank_odt = [] { return oru::to_bytes(odt_file("")); };
        // Copies the document under the target format and passes on convert_losses, duplicates
        // included, so two "font" entries later read "fonts (2)".
        f.convert = [](const Document& d, Format target, const Document&) {
            auto c = std::make_shared<fakes::Doc>(*doc_of(d));
            c->format = target;
            Converted out{c, {}};
            for (const auto& k : doc_of(d)->convert_losses) out.losses.add(k);
            return out;
        };
        f.format_of = [](const Document& d) { return doc_of(d)->format; };

        Host& h = p.host;
        h.write_back = [this] { return write_back; };
        // Counts each read and answers at once with read_answer.
        h.read = [this](const FileItem&, std::function<void(std::optional<ReadFile>)> cb) {
            ++reads;
            cb(read_answer);
        };
        h.read_failure = [this](const FileItem&) { return read_failure; };
        h.save = [this](const Handle& hd, const Bytes& bytes, std::function<void(bool)> cb) {
            written.emplace_back(hd, text_of(bytes));
            if (defer_writes) pending_write = cb;
            else cb(!fail_write);
        };
        // Works on a copy of the scripted answer, so filling in the proposed name never changes
        // save_as_answer for the next call.
        h.save_as = [this](const std::string& name, const Bytes& bytes, std::string_view mime,
                           std::function<void(std::optional<SaveAsAnswer>)> cb) {
            save_as_calls.push_back({name, std::string(mime), text_of(bytes)});
            auto a = save_as_answer;
            if (a && a->name.empty()) a->name = name;
            cb(a);
        };
        h.rename = [this](const Handle&, const std::string& name, std::function<void(RenameAnswer)> cb) {
            renames.push_back(name);
            cb(rename_answer);
        };
        h.print = [this] { ++prints; };

        p.editor.doc = [this] { return current; };
        p.editor.load = [this](const Document& d, const History& hist) {
            current = d;
            loaded_history = hist;
        };

        p.ui.t = translate_with(messages);
        // Records the question, then answers at once with the next scripted answer or "cancel"
        // when none is left.
        p.ui.ask = [this](const Question& q, std::function<void(const std::string&)> answer) {
            asked.push_back(q);
            std::string a = "cancel";
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            answer(a);
        };
        p.ui.report = [this](const Failure& f) { reports.push_back(f); };
        p.ui.note = [this](const std::string& n) { notes.push_back(n); };
        p.ui.changed = [this] { ++changes; };

        Journal j;
        // Writes the base name or "-", the format name and " new" for a new document, as in "base
        // - odt new".
        j.set_base = [this](const JournalBase& b) {
            journal.push_back("base " + b.name.value_or("-") + " " + std::string(format_name(b.format)) +
                              (b.is_new ? " new" : ""));
        };
        j.clear_base = [this] { journal.push_back("clear"); };
        j.rename = [this](const std::string& n) { journal.push_back("rename " + n); };
        // Records only the event kind and whether the document was dirty; the origin is ignored.
        j.record = [this](const JournalEvent& e, const Origin&, bool dirty) {
            journal.push_back("event " + e.kind + (dirty ? " dirty" : " clean"));
        };
        j.restore = [this](const std::vector<JournalEvent>& events, bool dirty) {
            journal.push_back("restore " + std::to_string(events.size()) + (dirty ? " dirty" : " clean"));
        };
        // Walks the events in order: "tr" appends its string data to the text, "saved" marks the
        // document so far as saved, "bad" fails the whole replay, and other kinds do nothing. The
        // history is a shared int of the event count. Base "base" with tr " one", saved and tr "
        // two" gives text "base one two", saved "base one" and history 3.
        j.replay = [](const Document& base, const std::vector<JournalEvent>& events) -> std::optional<Replayed> {
            // saved starts null; the recover test expects the session to use the base as the saved
            // document when no "saved" event came.
            Replayed r{base, nullptr, std::make_shared<int>(static_cast<int>(events.size()))};
            for (const auto& e : events) {
                if (e.kind == "tr") r.doc = make_doc(doc_of(r.doc)->text + *std::static_pointer_cast<const std::string>(e.data));
                else if (e.kind == "saved") r.saved = r.doc;
                else if (e.kind == "bad") return std::nullopt;
            }
            return r;
        };
        p.journal = j;
        // A fixed time, so blank stamps and adapter options compare equal.
        p.now = [] { return std::string("2026-12-13T10:00:00.000Z"); };
        p.user_name = [this] { return user; };
        p.on_file = [this](const std::string& name, const Handle& hd) { files_seen.push_back(name + "@" + handle_name(hd)); };
        return p;
    }

    // Tests also call this mid-test to start over with a new session; fixture fields are not
    // reset, so those tests clear what they check.
    void SetUp() override { s = std::make_unique<Session>(ports()); }

    // Every fake answers before returning unless defer_writes is set. An operation that never
    // calls Done fails the check and counts as false.
    bool call(const std::function<void(Session::Done)>& op) {
        std::optional<bool> result;
        op([&](bool ok) { result = ok; });
        EXPECT_TRUE(result.has_value()) << "the operation did not finish";
        return result.value_or(false);
    }
    // Opens raw bytes under a name, with an optional handle, and waits for the result.
    bool open(const std::string& bytes, std::optional<std::string> name, Handle h = nullptr) {
        return call([&](Session::Done d) { s->open_bytes(oru::to_bytes(bytes), name, h, false, d); });
    }
    // An edit in the editor: a new document value.
    void edit(const std::string& text) {
        // A new document object with the new text, so current no longer equals the saved document
        // and the session sees an edit.
        auto d = std::make_shared<fakes::Doc>(*doc_of(current));
        d->text = text;
        current = d;
    }
    // Like edit, but lets the test set fake fields such as writer_phrases or convert_losses.
    void edit_with(const std::function<void(fakes::Doc&)>& change) {
        auto d = std::make_shared<fakes::Doc>(*doc_of(current));
        change(*d);
        current = d;
    }
    // Empty when nothing was reported, so EXPECT_EQ against a Reason fails rather than reading
    // past the end.
    std::optional<Reason> last_reason() const {
        return reports.empty() ? std::nullopt : std::optional<Reason>(reports.back().reason);
    }
};

// A DOCX with a handle opens clean, and its size comes from the bytes. The journal gets one base
// line, on_file sees the name and handle, and the editor is told once.
TEST_F(SessionTest, OpensADocxFileWithItsHandle) {
    Handle h = handle("report.docx");
    ASSERT_TRUE(open(docx_file("hello"), "report.docx", h));
    EXPECT_TRUE(s->has());
    EXPECT_EQ(s->name(), "report.docx");
    EXPECT_EQ(s->format(), Format::docx);
    EXPECT_EQ(s->state().base, Format::docx);
    EXPECT_FALSE(s->state().file);
    EXPECT_EQ(doc_of(current)->text, "hello");
    EXPECT_EQ(s->state().saved, current);
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->opens(), 1);
    EXPECT_EQ(s->state().size, docx_file("hello").size());
    EXPECT_EQ(journal, (std::vector<std::string>{"base report.docx docx"}));
    EXPECT_EQ(files_seen, (std::vector<std::string>{"report.docx@report.docx"}));
    EXPECT_EQ(changes, 1);
    edit("hello!");
    EXPECT_TRUE(s->dirty());
    // An odt file under any name.
    EXPECT_FALSE(open(odt_file("x"), "x.bin"));  // the question was closed: nothing opened
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(s->name(), "report.docx");
}

// Each row opens on a new session; the content decides the format or the refusal, and the
// extension counts only for empty bytes and in any case.
TEST_F(SessionTest, TheBytesDecideNotTheName) {
    struct Row {
        std::string bytes;
        const char* name;
        std::optional<Format> format;  // opened as, or refused with `reason`
        Reason reason;
    } rows[] = {
        {"", "notes.txt", Format::txt, {}},
        {"", "notes.MD", Format::md, {}},
        {"", "report.docx", std::nullopt, Reason::empty},
        {"", "readme", std::nullopt, Reason::empty},
        {"some words", "readme", Format::txt, {}},
        {"a,b\n1,2\n", "log.csv", Format::txt, {}},
        {"# Title", "notes.markdown", Format::md, {}},
        {"not a zip", "x.docx", std::nullopt, Reason::unknown},
        {"not a zip", "x.ODT", std::nullopt, Reason::unknown},
        {std::string("bin\0ary", 7), "data.txt", std::nullopt, Reason::unknown},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "old.doc", std::nullopt, Reason::legacy},
        {"{\\rtf1 x}", "letter.txt", std::nullopt, Reason::rtf},
        {fakes::zip_entry("a.txt", "x"), "a.zip", std::nullopt, Reason::package},
        {docx_file("d"), "notes.txt", Format::docx, {}},
        {docx_file("BROKEN"), "bad.docx", std::nullopt, Reason::damaged},
    };
    // SetUp replaces the session but not the fixture fields, so reports is cleared before each
    // row.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        reports.clear();
        bool ok = open(r.bytes, r.name);
        EXPECT_EQ(ok, r.format.has_value());
        if (r.format) {
            EXPECT_EQ(s->format(), *r.format);
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].reason, r.reason);
            EXPECT_EQ(reports[0].name, r.name);
            EXPECT_FALSE(s->has());
        }
    }
}

// A text document is read onto a blank DOCX stamped with the port's time, and it keeps the file's
// own encoding and line end.
TEST_F(SessionTest, TextDocumentsStandOnABlankDocx) {
    ASSERT_TRUE(open("", "notes.txt"));
    EXPECT_EQ(s->format(), Format::txt);
    EXPECT_EQ(s->state().base, Format::docx);
    EXPECT_EQ(s->state().file, kTextDefault);  // UTF-8 with CR LF
    EXPECT_TRUE(s->state().origin);            // the blank's
    EXPECT_EQ(blank_stamps, (std::vector<std::string>{"2026-12-13T10:00:00.000Z"}));
    // The first document is clean, so this open asks nothing. The prefix gives windows-1252, the
    // first break gives "\n", and "<b>" gives one raw HTML loss.
    ASSERT_TRUE(open("W1252:# caf\xe9\n<b>x</b>\n", "notes.md"));
    EXPECT_EQ(s->format(), Format::md);
    EXPECT_EQ(s->state().file, (TextFile{"windows-1252", "\n"}));
    EXPECT_EQ(s->opened_losses(), (std::vector<std::string>{"raw HTML (1)"}));
}

// Fake adapter codes and a code thrown by the Markdown reader reach the report unchanged. Nothing
// opens, so the journal stays empty.
TEST_F(SessionTest, ReaderErrorsCarryTheirCodes) {
    EXPECT_FALSE(open(docx_file("BROKEN"), "a.docx"));
    EXPECT_EQ(reports.back().code, "docx/missing-body");
    EXPECT_FALSE(open(docx_file("WEIRD"), "b.docx"));
    EXPECT_EQ(reports.back().code, "format/unreadable");
    EXPECT_FALSE(open("BADMD", "c.md"));
    EXPECT_EQ(reports.back().reason, Reason::damaged);
    EXPECT_EQ(reports.back().code, "md/limit-exceeded");
    EXPECT_FALSE(s->has());
    EXPECT_TRUE(journal.empty());
}

// Running out of memory and a document protected by a password are not damage: each has its
// reason, at every step that may meet it, and the code stays under Details.
TEST_F(SessionTest, MemoryAndPasswordsHaveTheirOwnReasons) {
    struct Row {
        const char* what;
        std::string bytes, name;
        bool decode_fails;
        Reason reason;
        std::optional<std::string> code;
    } rows[] = {
        {"DOCX reader", docx_file("HUGE"), "a.docx", false, Reason::memory, "format/out-of-memory"},
        {"ODT reader", odt_file("HUGE"), "a.odt", false, Reason::memory, "format/out-of-memory"},
        {"text decoder", "plain words", "a.txt", true, Reason::memory, "format/out-of-memory"},
        {"ODT with a password", odt_file("LOCKED"), "a.odt", false, Reason::encrypted, "odf/parse-error/encrypted"},
    };
    // All rows share one session; none opens, so no unsaved-changes question comes between them.
    for (const auto& r : rows) {
        decode_runs_out = r.decode_fails;
        EXPECT_FALSE(open(r.bytes, r.name)) << r.what;
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().reason, r.reason) << r.what;
        EXPECT_EQ(reports.back().code, r.code) << r.what;
        EXPECT_EQ(reports.back().name, r.name) << r.what;
    }
    // Reset so the later open can decode again.
    decode_runs_out = false;
    EXPECT_FALSE(s->has());

    // A save and a copy that run out of memory say so, not that there is no file behind them.
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    // With this text, the save and the copy fail with save_memory before any bytes reach save or
    // save_as, and the document stays dirty.
    edit("HUGE");
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(last_reason(), Reason::save_memory);
    EXPECT_EQ(reports.back().code, "format/out-of-memory");
    EXPECT_FALSE(call([&](Session::Done d) { s->save_copy(Format::odt, d); }));
    EXPECT_EQ(last_reason(), Reason::save_memory);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(save_as_calls.empty());
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(failure_message(reports.back(), translate_with(messages)), "“a.docx” could not be saved: there is not enough memory.");
}

// The failing open is reported before any question. Only a good read leads to the unsaved-changes
// question, whose cancel button is the default.
TEST_F(SessionTest, UnsavedChangesAreAskedAboutOnceAndOnlyAfterAGoodRead) {
    ASSERT_TRUE(open(docx_file("first"), "first.docx"));
    edit("first, edited");
    Document edited = current;

    EXPECT_FALSE(open(docx_file("BROKEN"), "second.docx"));  // reported, nothing asked
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(last_reason(), Reason::damaged);

    answers = {"cancel"};
    EXPECT_FALSE(open(docx_file("second"), "second.docx"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Unsaved changes");
    EXPECT_EQ(asked[0].message, "“first.docx” has changes that are not saved. Discard them?");
    ASSERT_EQ(asked[0].buttons.size(), 2u);
    EXPECT_EQ(asked[0].buttons[0].value, "discard");
    EXPECT_EQ(asked[0].buttons[0].label, "Discard changes");
    EXPECT_EQ(asked[1 - 1].buttons[1].value, "cancel");
    EXPECT_TRUE(asked[0].buttons[1].primary);
    EXPECT_FALSE(asked[0].buttons[0].primary);
    EXPECT_EQ(current, edited);  // the first document and its dirty state stay
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(s->opens(), 1);

    answers = {"discard"};
    EXPECT_TRUE(open(docx_file("second"), "second.docx"));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(s->name(), "second.docx");
    EXPECT_EQ(s->opens(), 2);
    EXPECT_FALSE(s->dirty());
}

// 150,000,000 bytes is refused from the item's size alone, with reads still zero. An empty read
// gives the read reason unless the device names another.
TEST_F(SessionTest, OpenItemRefusesLargeFilesBeforeReading) {
    EXPECT_FALSE(call([&](Session::Done d) { s->open_item({"huge.docx", 150u * 1000 * 1000, nullptr}, d); }));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(last_reason(), Reason::size);
    EXPECT_EQ(reports.back().name, "huge.docx");

    read_answer.reset();
    EXPECT_FALSE(call([&](Session::Done d) { s->open_item({"gone.odt", 10, handle("gone.odt")}, d); }));
    EXPECT_EQ(last_reason(), Reason::read);
    EXPECT_EQ(reports.back().name, "gone.odt");
    // The device can say why: a file that does not exist.
    read_failure = Reason::missing;
    EXPECT_FALSE(call([&](Session::Done d) { s->open_item({"gone.odt", 10, handle("gone.odt")}, d); }));
    EXPECT_EQ(last_reason(), Reason::missing);
    read_failure.reset();

    Handle h = handle("r.odt");
    // The handle the read returns becomes the session's handle.
    read_answer = ReadFile{"r.odt", oru::to_bytes(odt_file("odt text")), h};
    EXPECT_TRUE(call([&](Session::Done d) { s->open_item({"r.odt", 10, h}, d); }));
    EXPECT_EQ(s->format(), Format::odt);
    EXPECT_EQ(s->state().handle, h);
}

// Save writes the opened format, here DOCX despite the .txt name, to the same handle. A save
// without losses leaves an empty list rather than none, and an opened document gets no author.
TEST_F(SessionTest, SaveWritesTheSameFormatBackThroughTheHandle) {
    Handle h = handle("notes.txt");
    ASSERT_TRUE(open(docx_file("d"), "notes.txt", h));
    edit("changed");
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, h);
    EXPECT_EQ(written[0].second, docx_file("changed"));
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->state().losses, std::vector<std::string>{});
    EXPECT_EQ(adapters[Format::docx]->last_options.now, "2026-12-13T10:00:00.000Z");
    EXPECT_EQ(adapters[Format::docx]->last_options.author, std::nullopt);  // not a new document
    EXPECT_EQ(journal.back(), "event saved clean");
    // Save as proposes the format's extension.
    ASSERT_TRUE(call([&](Session::Done d) { s->save_as(d); }));
    EXPECT_EQ(save_as_calls.back().name, "notes.docx");
    EXPECT_EQ(save_as_calls.back().mime, "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
}

// The write carries the bytes of the document at its start. Edits made before it ends leave saved
// at that document, so the session stays dirty.
TEST_F(SessionTest, EditsDuringASaveKeepTheDocumentDirty) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    edit("ab");
    Document at_start = current;
    defer_writes = true;
    std::optional<bool> result;
    s->save([&](bool ok) { result = ok; });
    ASSERT_FALSE(result);  // still writing
    edit("abc");           // typing goes on
    pending_write(true);
    EXPECT_EQ(result, true);
    EXPECT_EQ(s->state().saved, at_start);
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(written[0].second, docx_file("ab"));
}

// A write that ends after another document opened still reports success, but leaves the new
// document's saved state, losses and size alone.
TEST_F(SessionTest, AWriteThatEndsAfterAnotherOpenLeavesTheNewDocumentAlone) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    edit("ab");
    defer_writes = true;
    std::optional<bool> result;
    s->save([&](bool ok) { result = ok; });
    answers = {"discard"};
    ASSERT_TRUE(open(docx_file("b"), "b.docx", handle("b.docx")));
    Document second = current;
    pending_write(true);
    EXPECT_EQ(result, true);  // the first file was written
    EXPECT_EQ(s->name(), "b.docx");
    EXPECT_EQ(s->state().saved, second);
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->state().losses, std::nullopt);
    EXPECT_EQ(s->state().size, docx_file("b").size());
}

// A failed write reports the name and leaves saved and losses as they were.
TEST_F(SessionTest, AFailedWriteChangesNothing) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    edit("ab");
    SessionState before = s->state();
    fail_write = true;
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(last_reason(), Reason::write);
    EXPECT_EQ(reports.back().name, "a.docx");
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(s->state().saved, before.saved);
    EXPECT_EQ(s->state().losses, before.losses);
}

// A losses question blocks nothing: cancel writes nothing and keeps the document dirty, while
// "save" writes and stores the phrases, which Details shows too.
TEST_F(SessionTest, LossesAskButNeverBlock) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    edit_with([](fakes::Doc& d) { d.writer_phrases = {"a column break (written as a line break)"}; });
    answers = {"cancel"};
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Some content will not be kept");
    EXPECT_EQ(asked[0].message, "Saving “a.docx” will not keep: a column break (written as a line break).");
    EXPECT_EQ(asked[0].buttons[0].label, "Save anyway");
    EXPECT_TRUE(asked[0].buttons[0].primary);
    EXPECT_TRUE(s->dirty());

    answers = {"save"};
    EXPECT_TRUE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(s->state().losses, (std::vector<std::string>{"a column break (written as a line break)"}));
    EXPECT_EQ(s->details().losses, s->state().losses);
}

// A save keeps windows-1252 and CR LF. Once the text holds the fallback character, the question
// names the encoding and the file is written as UTF-8 with CR LF still.
TEST_F(SessionTest, MarkdownKeepsItsEncodingUntilItCannot) {
    Handle h = handle("notes.md");
    ASSERT_TRUE(open("W1252:# caf\xe9\r\n", "notes.md", h));
    edit("# café\n");
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(encodes.back(), (TextFile{"windows-1252", "\r\n"}));
    EXPECT_EQ(written.back().second, "<windows-1252,crlf># café\r\n");
    EXPECT_TRUE(asked.empty());

    edit("# café \u2192\n");
    answers = {"save"};
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, "Saving “notes.md” will not keep: the Windows-1252 encoding (written as UTF-8).");
    EXPECT_EQ(written.back().second, "<utf-8,crlf># café \u2192\r\n");
}

// Copies to md and txt use the format defaults, while a plain save keeps windows-1252 and the lone
// CR read from the file.
TEST_F(SessionTest, CopiesOfTextUseTheDefaultEncodings) {
    ASSERT_TRUE(open("W1252:line\rnext\r", "notes.txt", handle("notes.txt")));
    ASSERT_TRUE(call([&](Session::Done d) { s->save_copy(Format::md, d); }));
    EXPECT_EQ(encodes.back(), kMarkdownDefault);
    EXPECT_EQ(save_as_calls.back().name, "notes.md");
    EXPECT_EQ(save_as_calls.back().mime, "text/markdown");
    ASSERT_TRUE(call([&](Session::Done d) { s->save_copy(Format::txt, d); }));
    EXPECT_EQ(encodes.back(), kTextDefault);
    // A plain save keeps the file's own description.
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(encodes.back(), (TextFile{"windows-1252", "\r"}));
}

// Conversion losses are grouped by kind with counts, in first-seen order, before the writer's
// phrases. The copy takes the base name with the new extension and the user as author. The session
// keeps its name, handle, format and dirty state but stores the copy's losses.
TEST_F(SessionTest, ACopyChangesNeitherNameNorHandleNorSavedState) {
    Handle h = handle("Report.DOCX");
    ASSERT_TRUE(open(docx_file("r"), "Report.DOCX", h));
    edit_with([](fakes::Doc& d) {
        d.text = "r2";
        d.convert_losses = {"font", "font", "island.chart"};
        d.writer_phrases = {"a phrase of the writer"};
    });
    answers = {"save"};
    ASSERT_TRUE(call([&](Session::Done d) { s->save_copy(Format::odt, d); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, "Saving a copy as ODT will not keep: fonts (2); charts (1); a phrase of the writer.");
    EXPECT_EQ(asked[0].buttons[0].label, "Save the copy");
    EXPECT_EQ(save_as_calls.back().name, "Report.odt");
    EXPECT_EQ(save_as_calls.back().bytes, odt_file("r2"));
    EXPECT_EQ(adapters[Format::odt]->last_options.author, "Ada");  // a copy is signed by the user
    EXPECT_EQ(s->name(), "Report.DOCX");
    EXPECT_EQ(s->state().handle, h);
    EXPECT_EQ(s->format(), Format::docx);
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(s->state().losses, (std::vector<std::string>{"fonts (2)", "charts (1)", "a phrase of the writer"}));
    EXPECT_EQ(notes, (std::vector<std::string>{"Copy saved: Report.odt"}));
    // Cancelling the question writes nothing.
    answers = {"cancel"};
    EXPECT_FALSE(call([&](Session::Done d) { s->save_copy(Format::odt, d); }));
    EXPECT_EQ(save_as_calls.size(), 1u);
    // A same-format copy saves against the file's own origin.
    answers = {"save"};
    ASSERT_TRUE(call([&](Session::Done d) { s->save_copy(Format::docx, d); }));
    EXPECT_EQ(save_as_calls.back().name, "Report.DOCX");
}

// Without write-back the label says download, and each save goes through save_as and keeps no
// handle. The explanation note appears once across two saves.
TEST_F(SessionTest, DownloadsAreExplainedOnce) {
    write_back = false;
    save_as_answer = SaveAsAnswer{SaveAsAnswer::Outcome::downloaded, "", nullptr};
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    EXPECT_EQ(s->save_label(), "file.download");
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));  // without write-back Save is Save as
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(save_as_calls.size(), 1u);
    EXPECT_EQ(s->state().handle, nullptr);
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    ASSERT_TRUE(call([&](Session::Done d) { s->save_copy(Format::md, d); }));
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "This browser cannot write back to the file: each save downloads a copy.",
                         "Copy saved: a.md"}));
    write_back = true;
    EXPECT_EQ(s->save_label(), "file.save");
}

// A new document has no name; its first save proposes "Untitled.docx" and takes the picked name
// and handle, which on_file also sees.
TEST_F(SessionTest, SaveAsTakesTheNewNameAndHandle) {
    ASSERT_TRUE(call([&](Session::Done d) { s->new_document(Format::docx, d); }));
    EXPECT_EQ(s->name(), std::nullopt);
    EXPECT_TRUE(s->state().is_new);
    Handle picked = handle("Plan.docx");
    save_as_answer = SaveAsAnswer{SaveAsAnswer::Outcome::written, "Plan.docx", picked};
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));  // no handle yet: Save is Save as
    EXPECT_EQ(save_as_calls.back().name, "Untitled.docx");
    EXPECT_EQ(s->name(), "Plan.docx");
    EXPECT_EQ(s->state().handle, picked);
    EXPECT_EQ(files_seen.back(), "Plan.docx@Plan.docx");
    // The author of a new document is fixed at its first save.
    EXPECT_EQ(s->state().author, "Ada");
    user = "Grace";
    ASSERT_TRUE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(adapters[Format::docx]->last_options.author, "Ada");
    EXPECT_EQ(adapters[Format::docx]->last_options.user_name, "Grace");
    // A cancelled picker changes nothing.
    save_as_answer = SaveAsAnswer{SaveAsAnswer::Outcome::cancelled, "", nullptr};
    EXPECT_FALSE(call([&](Session::Done d) { s->save_as(d); }));
    EXPECT_EQ(s->name(), "Plan.docx");
    // A failing one reports the proposed name.
    save_as_answer.reset();
    EXPECT_FALSE(call([&](Session::Done d) { s->save_as(d); }));
    EXPECT_EQ(last_reason(), Reason::write);
    EXPECT_EQ(reports.back().name, "Plan.docx");
}

// ODT needs no blank DOCX. Any other format asked of new_document gives DOCX, built from one
// stamped blank.
TEST_F(SessionTest, NewDocumentsGoThroughTheCommonOpen) {
    ASSERT_TRUE(call([&](Session::Done d) { s->new_document(Format::odt, d); }));
    EXPECT_EQ(s->format(), Format::odt);
    EXPECT_TRUE(blank_stamps.empty());
    EXPECT_EQ(journal.back(), "base - odt new");
    ASSERT_TRUE(call([&](Session::Done d) { s->new_document(Format::md, d); }));  // anything else: DOCX
    EXPECT_EQ(s->format(), Format::docx);
    EXPECT_EQ(blank_stamps.size(), 1u);
}

// An adopted document has no origin, so save reports unsaveable with format/no-origin, while a
// copy converts and proposes "Untitled.docx".
TEST_F(SessionTest, AnAdoptedDocumentCannotBeSaved) {
    current = make_doc("given", Format::odt);  // the editor was mounted with it
    s->adopt(current);
    EXPECT_TRUE(s->has());
    EXPECT_EQ(s->format(), Format::odt);
    EXPECT_FALSE(s->dirty());
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].reason, Reason::unsaveable);
    EXPECT_EQ(reports[0].code, "format/no-origin");
    EXPECT_TRUE(save_as_calls.empty());
    // A copy converts and works.
    EXPECT_TRUE(call([&](Session::Done d) { s->save_copy(Format::docx, d); }));
    EXPECT_EQ(save_as_calls.back().name, "Untitled.docx");
}

// This text makes the writer refuse; the code is reported and nothing is written.
TEST_F(SessionTest, WriterErrorsStopTheSave) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    edit("UNWRITABLE");
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_EQ(last_reason(), Reason::unsaveable);
    EXPECT_EQ(reports.back().code, "format/edit-unsupported");
    EXPECT_TRUE(written.empty());
}

// Rename needs an open document, cleans the name (dropping '/' and ':', trimming trailing dots and
// spaces, and surrounding spaces), and refuses a name unchanged or empty after cleaning.
TEST_F(SessionTest, Rename) {
    EXPECT_FALSE(call([&](Session::Done d) { s->rename("x", d); }));  // nothing open
    ASSERT_TRUE(open(docx_file("a"), "a.docx"));
    EXPECT_TRUE(call([&](Session::Done d) { s->rename("a/b:c.  ", d); }));
    EXPECT_EQ(s->name(), "abc");
    EXPECT_EQ(journal.back(), "rename abc");
    EXPECT_FALSE(call([&](Session::Done d) { s->rename(" abc ", d); }));  // the same name
    EXPECT_FALSE(call([&](Session::Done d) { s->rename("..", d); }));     // nothing left
    EXPECT_TRUE(renames.empty());

    // With a handle the device renames, and its answered name wins; a failed device rename keeps
    // the old name and reports rename.
    ASSERT_TRUE(open(docx_file("b"), "b.docx", handle("b.docx")));
    rename_answer = {true, "b2 (1).docx"};
    EXPECT_TRUE(call([&](Session::Done d) { s->rename("b2.docx", d); }));
    EXPECT_EQ(renames, (std::vector<std::string>{"b2.docx"}));
    EXPECT_EQ(s->name(), "b2 (1).docx");
    rename_answer = {true, std::nullopt};
    EXPECT_TRUE(call([&](Session::Done d) { s->rename("b3.docx", d); }));
    EXPECT_EQ(s->name(), "b3.docx");
    rename_answer = {false, std::nullopt};
    EXPECT_FALSE(call([&](Session::Done d) { s->rename("b4.docx", d); }));
    EXPECT_EQ(last_reason(), Reason::rename);
    EXPECT_EQ(s->name(), "b3.docx");
}

// Recovery replays the entry's events onto the base without asking. Here it gives text "base one
// two", saved "base one", history 3 and one open, with the journal restored as dirty.
TEST_F(SessionTest, RecoverReplaysTheJournalWithoutAsking) {
    auto tr = [](std::string added) { return JournalEvent{"tr", std::make_shared<std::string>(std::move(added))}; };
    JournalEntry entry{oru::to_bytes(docx_file("base")), "r.docx", handle("r.docx"), false,
                       {tr(" one"), JournalEvent{"saved", nullptr}, tr(" two")}};
    ASSERT_TRUE(s->recover(entry));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(doc_of(current)->text, "base one two");
    EXPECT_EQ(doc_of(s->state().saved)->text, "base one");
    EXPECT_TRUE(s->dirty());
    ASSERT_TRUE(loaded_history);
    EXPECT_EQ(*std::static_pointer_cast<const int>(loaded_history), 3);
    EXPECT_EQ(s->opens(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"base r.docx docx", "restore 3 dirty"}));

    // Without a saved event the base is the saved document; a failed replay recovers nothing.
    SetUp();
    journal.clear();
    entry.events = {tr(" x")};
    ASSERT_TRUE(s->recover(entry));
    EXPECT_EQ(doc_of(s->state().saved)->text, "base");
    SetUp();
    // A failed replay or unreadable base bytes recover nothing and leave no document.
    entry.events = {JournalEvent{"bad", nullptr}};
    EXPECT_FALSE(s->recover(entry));
    entry.bytes = oru::to_bytes(docx_file("BROKEN"));
    EXPECT_FALSE(s->recover(entry));
    EXPECT_FALSE(s->has());
}

// Close clears the base in the journal but keeps the open count. A later save fails without a
// report.
TEST_F(SessionTest, CloseForgetsTheDocument) {
    ASSERT_TRUE(open(docx_file("a"), "a.docx", handle("a.docx")));
    s->close();
    EXPECT_FALSE(s->has());
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->name(), std::nullopt);
    EXPECT_EQ(s->state().handle, nullptr);
    EXPECT_EQ(s->state().origin, nullptr);
    EXPECT_EQ(s->opens(), 1);
    EXPECT_EQ(journal.back(), "clear");
    EXPECT_FALSE(call([&](Session::Done d) { s->save(d); }));
    EXPECT_TRUE(reports.empty());
}

// Events on an adopted document are not journaled; once a file is open, each event is recorded
// with the dirty flag.
TEST_F(SessionTest, EventsReachTheJournalOnlyForDocumentsFromFiles) {
    current = make_doc("given");
    s->adopt(current);
    s->record_event({"tr", nullptr});
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(open(docx_file("a"), "a.docx"));
    edit("ab");
    s->record_event({"tr", nullptr});
    s->record_event({"undo", nullptr});
    EXPECT_EQ(journal, (std::vector<std::string>{"base a.docx docx", "event tr dirty", "event undo dirty"}));
}

// Print needs no document. Details shows no losses before any save.
TEST_F(SessionTest, PrintAndDetails) {
    s->print();
    EXPECT_EQ(prints, 1);
    ASSERT_TRUE(open(docx_file("a"), "a.docx"));
    Details d = s->details();
    EXPECT_EQ(d.name, "a.docx");
    EXPECT_EQ(d.format, Format::docx);
    EXPECT_EQ(d.size, docx_file("a").size());
    EXPECT_EQ(d.losses, std::nullopt);  // not saved yet
    EXPECT_EQ(d.external, 0);
}

// Checks the shape of the 24-character UTC form: separators at 4, 10 and 19, a trailing 'Z', and a
// year not below the bound, compared as text.
TEST(IsoNow, LooksLikeAnIsoTime) {
    std::string now = iso_now();
    ASSERT_EQ(now.size(), 24u);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], 'T');
    EXPECT_EQ(now[19], '.');
    EXPECT_EQ(now.back(), 'Z');
    EXPECT_GE(now.substr(0, 4), "2024");
}

}  // namespace
