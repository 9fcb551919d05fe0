/*
 * Runs convert, info and text, each file going through a Job that owns a session::Session wired to
 * a Device by ports(). Job::open asks the session to open the path, and Job::write points the
 * device at the output, then has the session save or copy. The session's failures and questions
 * come back through the ui callbacks into Job::report and the ask lambda, which write to the
 * Console. convert handles one pair or a batch into a folder, with progress and a check against
 * two inputs writing the same output. describe opens each file and prints either its paragraph
 * lines or its figures. bad_alloc outside the session is reported the way the session reports
 * running out of memory.
 */
#include "cli/commands.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "cli/device.h"
#include "formats/figures.h"
#include "formats/wiring.h"
#include "session/file_names.h"
#include "session/session.h"
#include "session/sniff.h"
#include "session/visible.h"
#include "base/strings.h"

namespace oru::cli {

namespace {

namespace fs = std::filesystem;
using session::Format;

// A name from the command line or a file as messages quote it: controls and direction marks escaped.
std::string shown(std::string_view name) { return session::visible_name(name); }

// "\r\n" gives CRLF and "\r" gives CR; anything else, including an empty string, gives LF.
std::string eol_label(const std::string& eol) {
    if (eol == "\r\n") return "CRLF";
    if (eol == "\r") return "CR";
    return "LF";
}

// One file through a session of its own: the session, its device, and how it went.
class Job {
public:
    // Members are built in declaration order and session_ is declared last, so ports(), called for
    // it here, already sees device_, options_ and m_ constructed.
    Job(const Options& options, const i18n::Messages& messages, Console& console)
        : options_(options), m_(messages), console_(console), session_(ports()) {}

    // Opens the file; on failure the reason was shown.
    bool open(const std::string& path) {
        path_ = path;
        bool ok = false;
        // ok is read as soon as open_item returns, so a success counts only if the callback has
        // run by then.
        session_.open_item(Device::item(path), [&](bool r) { ok = r; });
        return ok;
    }

    // Writes the open document to `out` in the format; on failure or refusal the reason was shown.
    bool write(const fs::path& out, Format to) {
        // The device's save_as writes to its target, so the target must be set before either save
        // call below.
        device_.set_target(out);
        to_ = to;
        // Losses found while opening are always listed. With --strict the file is refused before
        // anything is written.
        if (!session_.opened_losses().empty()) {
            console_.message(m_.t("leftout.text", {{"name", shown(path_)}, {"list", join(session_.opened_losses(), "; ")}}));
            if (options_.strict) return refuse();
        }
        bool ok = false;
        // Same format: save_as keeps the source's encoding and line ends. Another format:
        // save_copy converts.
        if (to == session_.format()) session_.save_as([&](bool r) { ok = r; });  // as it came: encoding, line ends
        else session_.save_copy(to, [&](bool r) { ok = r; });
        // refused_ is set by the ask callback when --strict declines a question. That failed save
        // is then reported as a strict refusal rather than as a write error.
        if (!ok && refused_) return refuse();
        return ok;
    }

    // current_ is the document the session last handed over through editor.load.
    const model::Document& doc() const { return *formats::model_of(current_); }
    const session::Session& session() const { return session_; }

private:
    // Every lambda captures this, so the ports live only as long as the Job.
    session::SessionPorts ports() {
        session::SessionPorts p;
        p.formats = formats::builtin_formats();
        p.host = device_.host();
        // The session reads and replaces the document through this pair, which shares current_
        // with doc().
        p.editor.doc = [this] { return current_; };
        p.editor.load = [this](const session::Document& d, const session::History&) { current_ = d; };
        p.ui.t = session::translate_with(m_);
        p.ui.number = [this](double v) { return m_.number(v); };
        p.ui.report = [this](const session::Failure& f) { report(f); };
        // A question about losses: the losses are shown; the answer is the one --strict gives.
        p.ui.ask = [this](const session::Question& q, std::function<void(const std::string&)> answer) {
            console_.message(q.message);
            refused_ = options_.strict;
            answer(options_.strict ? "cancel" : "save");
        };
        return p;
    }

    bool refuse() {
        console_.message(m_.t("cli.error.strict", {{"name", shown(device_.target().string())}}));
        return false;
    }

    // The format the input is in, for saying which module this build lacks.
    Format input_format() const {
        // The bytes are sniffed first, then the extension is tried, then txt is used. Those bytes
        // stay on the device even when the session rejects them.
        auto sniffed = session::sniff(device_.last_read());
        if (sniffed.format) return *sniffed.format;
        return format_from_extension(path_).value_or(Format::txt);
    }

    void report(const session::Failure& f) {
        using session::Reason;
        // The failure counts as a save failure exactly when its reason offers no retry. That
        // choice picks the file name and format the message quotes.
        bool saving = !session::offers_retry(f.reason);
        const auto& device_error = device_.last_error();
        // The device's error is only relevant for read, missing and write reasons, or for memory
        // when the session gave no code of its own. A stale device error is not attached to other
        // failures.
        bool from_device = (f.reason == Reason::read || f.reason == Reason::missing || f.reason == Reason::write ||
                            (f.reason == Reason::memory && !f.code)) && device_error;
        std::string text;
        // For this code the message names the format: the output's format when saving, the input's
        // when reading.
        if (f.code && *f.code == "format/unsupported") {
            std::string format = m_.t("format." + std::string(session::format_name(saving ? to_ : input_format())));
            text = saving ? m_.t("cli.error.cannotWrite", {{"format", format}, {"name", shown(device_.target().string())}})
                          : m_.t("cli.error.cannotRead", {{"format", format}, {"name", shown(path_)}});
        } else if (f.reason == Reason::write && from_device && device_error->code() == "io/not-a-file") {
            // A target that is not a regular file gets its own message instead of a generic write
            // failure.
            text = m_.t("cli.error.notAFile", {{"name", shown(device_.target().string())}});
        } else {
            // A copy, so the name can be set to the file the failure concerns without touching the
            // session's failure.
            session::Failure named = f;
            named.name = saving ? device_.target().string() : path_;
            text = session::failure_message(named, session::translate_with(m_));
        }
        if (options_.verbose) {
            // The code shown is the session's code first, then the device's code, then the
            // reason's name.
            std::string code = f.code ? *f.code : from_device ? device_error->code() : std::string(session::reason_name(f.reason));
            text += " (" + code + ")";
            if (from_device) text += "\n  " + shown(device_error->what());
        }
        console_.message(text);
    }

    const Options& options_;
    const i18n::Messages& m_;
    Console& console_;
    Device device_;
    session::Document current_;
    std::string path_;
    Format to_ = Format::txt;
    bool refused_ = false;
    session::Session session_;
};

// Running out of memory outside the session (counting, printing, the text lines) is said like the
// session says it.
void report_memory(const i18n::Messages& m, Console& console, const std::string& path) {
    // Built like the session's own memory failure, with kOutOfMemory as its code, so both produce
    // the same message.
    session::Failure f{session::Reason::memory, path, std::string(session::kOutOfMemory)};
    console.message(session::failure_message(f, session::translate_with(m)));
}

// b must exist first. A missing output cannot be the input, and errors in ec count as different
// files.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// A new Job per file, so no session state, device error or refusal carries over to the next file.
bool convert_one(const Options& o, const i18n::Messages& m, Console& console, const std::string& in, const fs::path& out) {
    // Converting onto the input itself is refused unless --force.
    if (!o.force && same_file(in, out)) {
        console.message(m.t("cli.error.same", {{"name", shown(out.string())}}));
        return false;
    }
    try {
        Job job(o, m, console);
        // write runs only when open succeeded.
        return job.open(in) && job.write(out, *o.to);
    } catch (const std::bad_alloc&) {
        report_memory(m, console, in);
        return false;
    }
}

int convert(const Options& o, const i18n::Messages& m, Console& console) {
    // parse_args guarantees exactly two files and a format here.
    if (!o.output_dir) return convert_one(o, m, console, o.files[0], o.files[1]) ? 0 : 1;

    fs::path dir = *o.output_dir;
    std::error_code ec;
    // Errors are kept in ec, not thrown. The second check catches both a failed creation and a
    // path that exists but is not a folder.
    if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        console.message(m.t("cli.error.notDir", {{"name", shown(dir.string())}}));
        return 1;
    }
    // n is 1-based for the progress line: the third of five files shows 3 and 5.
    std::size_t failed = 0, n = 0, total = o.files.size();
    std::vector<fs::path> written;  // two inputs of the same name must not overwrite each other
    for (const auto& in : o.files) {
        ++n;
        console.status(m.t("cli.batch.progress", {{"n", m.number(static_cast<double>(n))},
                                                   {"total", m.number(static_cast<double>(total))},
                                                   {"name", shown(in)}}));
        // Two inputs with the same file name in different folders, such as a/x.txt and b/x.txt,
        // give the same out here.
        fs::path out = dir / session::proposed_file_name(fs::path(in).filename().string(), *o.to);
        // Only outputs that were written are recorded. The later input with a taken name is
        // reported and counted as failed, and the earlier file is left as it is.
        if (std::find(written.begin(), written.end(), out) != written.end()) {
            console.message(m.t("cli.error.twice", {{"name", shown(out.string())}, {"input", shown(in)}}));
            ++failed;
            continue;
        }
        if (convert_one(o, m, console, in, out)) written.push_back(out);
        else ++failed;
    }
    // The progress line is cleared before the summary so the summary does not overwrite it.
    console.clear_status();
    // The summary only for more than one file, because a single failure has already been explained
    // by its own message.
    if (failed && total > 1)
        console.message(m.t("cli.batch.failed", {{"n", m.number(static_cast<double>(failed))},
                                                  {"total", m.number(static_cast<double>(total))}}));
    // Any failed file makes the exit status 1, even when the others were written.
    return failed ? 1 : 0;
}

// Each line is a label and a value through the details.count text. Counts are formatted by the
// catalogue's number format.
void info_of(const Job& job, const i18n::Messages& m, Console& console) {
    auto line = [&](std::string label, std::string value) {
        console.print(m.t("details.count", {{"label", std::move(label)}, {"n", std::move(value)}}));
    };
    auto count = [&](std::size_t n) { return m.number(static_cast<double>(n)); };
    const auto& s = job.session();
    line(m.t("details.format"), m.t("format." + std::string(session::format_name(s.format()))));
    // Encoding and line ends are printed only when the session has file state.
    if (const auto& file = s.state().file) {
        line(m.t("cli.info.encoding"), file->encoding);
        line(m.t("cli.info.eol"), eol_label(file->eol));
    }
    auto f = formats::figures(job.doc());
    line(m.t("cli.info.paragraphs"), count(f.paragraphs));
    line(m.t("cli.info.tables"), count(f.tables));
    line(m.t("cli.info.pictures"), count(f.pictures));
    line(m.t("details.words"), count(f.words));
    console.print(m.t("details.kept"));
    auto kept = formats::kept_islands(job.doc());
    if (kept.empty()) console.print("  " + m.t("details.keptNone"));
    for (const auto& [kind, n] : kept) {
        std::string key = "island." + kind;
        // A kind without a catalogue label is shown by its raw name.
        std::string label = m.has(key) ? m.t(key) : kind;
        console.print("  " + m.t("details.count", {{"label", label}, {"n", count(n)}}));
    }
    if (!s.opened_losses().empty())
        console.print(m.t("leftout.text", {{"name", shown(*s.name())}, {"list", join(s.opened_losses(), "; ")}}));
}

int describe(const Options& o, const i18n::Messages& m, Console& console) {
    bool failed = false;
    // With several files, info prints a file header before each one and a blank line between them.
    // text prints no headers.
    bool several = o.files.size() > 1;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        const auto& path = o.files[i];
        try {
            Job job(o, m, console);
            if (!job.open(path)) {
                failed = true;
                continue;
            }
            if (o.command == Command::text) {
                // text prints only the lines, so its output can be piped on. Several files follow
                // one another with no separator.
                for (const auto& l : formats::paragraph_lines(job.doc())) console.print(l);
                continue;
            }
            if (several) {
                if (i > 0) console.print("");
                console.print(m.t("details.count", {{"label", m.t("cli.info.file")}, {"n", shown(path)}}));
            }
            info_of(job, m, console);
        } catch (const std::bad_alloc&) {
            report_memory(m, console, path);
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

// help and version are handled before run_command is reached, so they return 0 here.
int run_command(const Options& options, const i18n::Messages& messages, Console& console) {
    switch (options.command) {
    case Command::convert: return convert(options, messages, console);
    case Command::info:
    case Command::text: return describe(options, messages, console);
    case Command::help:
    case Command::version: break;
    }
    return 0;
}

}  // namespace oru::cli
