/*
 * Keeps the state of one open document and drives opening, saving, copying, renaming, recovering
 * and closing it through the ports. An open classifies the bytes in read_document, asks before
 * discarding unsaved edits, then commit_open replaces the whole state; a save runs confirm_save
 * and prepare, hands bytes to the host and ends in mark_saved. Host answers arrive by callback, so
 * save, copy, rename and loss questions capture generation_ and leave the state alone once it has
 * changed. dirty compares the editor's document with the saved one by identity.
 */
#include "session/session.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "base/error.h"
#include "i18n/number.h"
#include "session/file_names.h"
#include "session/sniff.h"
#include "base/strings.h"

namespace oru::session {

namespace {

bool is_markdown_name(std::string_view name) {
    return ends_with_ignoring_case(name, ".md") || ends_with_ignoring_case(name, ".markdown");
}

// Markdown and plain-text names; only these let empty bytes open as a text document.
bool is_text_name(std::string_view name) { return is_markdown_name(name) || ends_with_ignoring_case(name, ".txt"); }

// The code of the error an adapter threw, or the fallback when it carries none. Running out of
// memory is not a fault of the file: it has a code of its own.
template <typename F>
auto with_code(const std::string& fallback, F&& f) -> std::variant<decltype(f()), std::string> {
    // Returns f's result or an error code in the string alternative. bad_alloc must be caught
    // before std::exception, or running out of memory would get the fallback; an Error with an
    // empty code also gets it, and anything that is neither an Error nor a std::exception
    // propagates.
    try {
        return f();
    } catch (const Error& e) {
        return e.code().empty() ? fallback : e.code();
    } catch (const std::bad_alloc&) {
        return std::string(kOutOfMemory);
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

std::string iso_now() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Floor division, so times before 1970 land on the previous day: ms -1 gives days -1 and rest
    // 86399999, that is 23:59:59.999.
    long long days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    long long rest = ms - days * 86400000;
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    // Months run from March (mp 0) and are mapped back to 1-12, with January and February adding
    // one to the year. Days 0 traces as z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10,
    // giving 1970-01-01.
    long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", y, m, d, rest / 3600000,
                  rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
    return buf;
}

Session::Session(SessionPorts ports) : ports_(std::move(ports)) {}

// Adapters are made on first use and cached, one per format; returned references stay valid as the
// vector grows because each adapter is its own heap object. A missing factory or a null result
// throws format/unsupported, which with_code in the callers turns into a code.
Adapter& Session::adapter(Format f) {
    for (auto& a : adapters_)
        if (a->kind() == f) return *a;
    if (!ports_.formats.make_adapter) throw Error("format/unsupported", "session: no adapter for " + std::string(format_name(f)));
    auto made = ports_.formats.make_adapter(f);
    if (!made) throw Error("format/unsupported", "session: no adapter for " + std::string(format_name(f)));
    adapters_.push_back(std::move(made));
    return *adapters_.back();
}

std::string Session::t(std::string_view key, const i18n::Params& params) const {
    // Without a translator the key itself is returned, which loss_text reads as "no text".
    return ports_.ui.t ? ports_.ui.t(key, params) : std::string(key);
}

std::string Session::now() const { return ports_.now ? ports_.now() : iso_now(); }

std::optional<std::string> Session::user_name() const {
    return ports_.user_name ? ports_.user_name() : std::nullopt;
}

std::string Session::display_name() const { return state_.name ? *state_.name : t("doc.untitled"); }

// The author a save writes: the one fixed at the first save, or for a new document the user's
// name at this save, or none.
std::optional<std::string> Session::save_author() const {
    if (state_.author) return state_.author;
    if (state_.is_new) return user_name();
    return std::nullopt;
}

std::vector<std::string> Session::texts(const LossRecord& record) const {
    Translate tr = [this](std::string_view key, const i18n::Params& p) { return t(key, p); };
    return loss_texts(record, tr, ports_.ui.number);
}

// Pointer identity: any document value other than the one recorded at open or save counts as a
// change, even with equal content. No open document or no editor port means clean.
bool Session::dirty() const {
    return state_.open && ports_.editor.doc && ports_.editor.doc() != state_.saved;
}

std::string Session::save_label() const {
    return ports_.host.write_back && ports_.host.write_back() ? "file.save" : "file.download";
}

void Session::report(Reason reason, std::optional<std::string> name, std::optional<std::string> code) {
    if (ports_.ui.report) ports_.ui.report(Failure{reason, std::move(name), std::move(code)});
}

void Session::changed() {
    if (ports_.ui.changed) ports_.ui.changed();
}

std::variant<Loaded, ReadFailure> Session::read_document(ByteView bytes, const std::optional<std::string>& name) {
    // Recognised DOCX or ODT content goes to its adapter. A thrown error becomes a failure with
    // its code, e.g. a code ending in "/encrypted" gives encrypted.
    Sniffed sniffed = sniff(bytes);
    if (sniffed.format) {
        Format f = *sniffed.format;
        auto opened = with_code("format/unreadable", [&] { return adapter(f).open(bytes, name.value_or("")); });
        if (auto* code = std::get_if<std::string>(&opened)) return ReadFailure{open_failure_reason(*code), *code};
        auto& o = std::get<Opened>(opened);
        // The detected format is both the format and the base, with no text-file settings and no
        // open-time losses.
        return Loaded{f, f, o.doc, o.origin, std::nullopt, {}};
    }

    std::string file_name = name.value_or("");
    // Unrecognised content may still be text: empty bytes continue only under a .md, .markdown or
    // .txt name, and unknown bytes continue unless the name claims .docx or .odt (any case). Every
    // other sniff reason fails at once, without a code.
    switch (sniffed.reason) {
    case Reason::empty:
        if (!is_text_name(file_name)) return ReadFailure{Reason::empty, std::nullopt};
        break;
    case Reason::unknown:
        if (ends_with_ignoring_case(file_name, ".docx") || ends_with_ignoring_case(file_name, ".odt"))
            return ReadFailure{Reason::unknown, std::nullopt};
        break;
    default:  // size, legacy, rtf, package
        return ReadFailure{sniffed.reason, std::nullopt};
    }

    std::optional<Decoded> decoded;
    if (ports_.formats.decode_text) {
        auto d = with_code("format/unreadable", [&] { return ports_.formats.decode_text(bytes); });
        if (auto* code = std::get_if<std::string>(&d)) return ReadFailure{open_failure_reason(*code), *code};
        decoded = std::get<std::optional<Decoded>>(std::move(d));
    }
    // With no decoder, or a decoder answering nullopt, the failure keeps the sniff reason, empty
    // or unknown.
    if (!decoded) return ReadFailure{sniffed.reason, std::nullopt};

    // The name alone picks Markdown, so a .txt file holding Markdown opens as plain text.
    bool markdown = is_markdown_name(file_name);
    auto loaded = with_code("format/unreadable", [&] {
        // A text document is built on a blank DOCX document: its styles, page and origin.
        Bytes blank_bytes = ports_.formats.blank_docx(now());
        Opened blank = adapter(Format::docx).open(blank_bytes, "");
        // Format is md or txt while the base is docx; the decoded encoding and line ends are kept
        // for same-format saves.
        Loaded l{markdown ? Format::md : Format::txt, Format::docx, nullptr, blank.origin, decoded->file, {}};
        if (markdown) {
            MarkdownRead read = ports_.formats.read_markdown(decoded->text, blank.doc);
            l.doc = read.doc;
            // Only Markdown reading reports losses at open, kept as finished texts.
            l.opened = texts(read.losses);
        } else {
            l.doc = ports_.formats.read_text(decoded->text, blank.doc);
        }
        return l;
    });
    if (auto* code = std::get_if<std::string>(&loaded)) return ReadFailure{open_failure_reason(*code), *code};
    return std::get<Loaded>(std::move(loaded));
}

void Session::ask_discard(std::function<void(bool)> go) {
    // A clean document goes ahead at once; a dirty one with no ask port is refused, so edits are
    // never dropped without a question. Any answer other than "discard" refuses.
    if (!dirty() || !ports_.ui.ask) {
        go(!dirty());
        return;
    }
    Question q{t("ask.unsavedTitle"),
               t("ask.unsaved", {{"name", display_name()}}),
               {{t("ask.discard"), "discard", false}, {t("ask.cancel"), "cancel", true}}};
    ports_.ui.ask(q, [go](const std::string& answer) { go(answer == "discard"); });
}

void Session::commit_open(Loaded loaded, const Bytes& bytes, std::optional<std::string> name, Handle handle, bool is_new) {
    // The editor gets the new document with no history.
    if (ports_.editor.load) ports_.editor.load(loaded.doc, nullptr);
    // A fresh state: author, losses and pending losses start empty, and only the open count and
    // the download-note flag carry over.
    SessionState next;
    next.name = name;
    next.format = loaded.format;
    next.base = loaded.base;
    next.file = loaded.file;
    next.opened = std::move(loaded.opened);
    next.handle = handle;
    next.origin = loaded.origin;
    next.saved = loaded.doc;
    next.is_new = is_new;
    next.size = bytes.size();
    next.opens = state_.opens + 1;
    next.open = true;
    next.download_explained = state_.download_explained;
    state_ = std::move(next);
    // Callbacks holding the old generation now leave the state alone.
    ++generation_;
    // The journal base is the bytes as read, so recovery reopens them and replays events on top.
    if (ports_.journal && ports_.journal->set_base)
        ports_.journal->set_base(JournalBase{bytes, name, state_.format, handle, is_new});
    if (handle && ports_.on_file) ports_.on_file(name.value_or(""), handle);
    changed();
}

void Session::open_bytes(Bytes bytes, std::optional<std::string> name, Handle handle, bool is_new, Done done) {
    // Reading and classifying come before the question, so a bad file is reported and the current
    // document is left untouched.
    auto result = read_document(bytes, name);
    if (auto* failure = std::get_if<ReadFailure>(&result)) {
        report(failure->reason, name, failure->code);
        done(false);
        return;
    }
    // Shared pointers let std::function copy the callback while commit_open still receives the
    // loaded document once, whenever the answer comes.
    auto loaded = std::make_shared<Loaded>(std::get<Loaded>(std::move(result)));
    auto kept = std::make_shared<Bytes>(std::move(bytes));
    ask_discard([this, loaded, kept, name, handle, is_new, done](bool go) {
        if (!go) {
            done(false);
            return;
        }
        commit_open(std::move(*loaded), *kept, name, handle, is_new);
        done(true);
    });
}

void Session::open_item(const FileItem& item, Done done) {
    // A declared size above kMaxFileBytes is refused before reading; an unknown size is not
    // checked here.
    if (item.size && *item.size > kMaxFileBytes) {
        report(Reason::size, item.name);
        done(false);
        return;
    }
    if (!ports_.host.read) {
        report(Reason::read, item.name);
        done(false);
        return;
    }
    auto item_name = item.name;
    ports_.host.read(item, [this, item, item_name, done](std::optional<ReadFile> file) {
        if (!file) {
            // The device may know more than "could not be read": a file that does not exist.
            std::optional<Reason> why = ports_.host.read_failure ? ports_.host.read_failure(item) : std::nullopt;
            report(why.value_or(Reason::read), item_name);
            done(false);
            return;
        }
        // An empty name from the host counts as none, so the document shows as untitled; files
        // read this way are never new.
        std::optional<std::string> name;
        if (!file->name.empty()) name = file->name;
        open_bytes(std::move(file->bytes), name, file->handle, false, done);
    });
}

void Session::new_document(Format f, Done done) {
    // A DOCX blank is stamped with the current time. The blank goes through the normal open path,
    // discard question included, with no name or handle.
    Bytes bytes = f == Format::odt ? ports_.formats.blank_odt() : ports_.formats.blank_docx(now());
    open_bytes(std::move(bytes), std::nullopt, nullptr, true, done);
}

// Produces bytes and finished loss texts for format f, throwing on failure; callers run it under
// with_code. copy means a save-copy, which takes neither the file's text settings nor the chosen
// author.
Session::Prepared Session::prepare(Format f, const Document& doc, bool copy, const std::optional<std::string>& author) {
    const Formats& fm = ports_.formats;
    Prepared p;
    switch (f) {
    case Format::md: {
        MarkdownWritten written = fm.write_markdown(doc);
        // A same-format save keeps the file's encoding and line ends; a copy, or a document with
        // no text settings, uses UTF-8 with \n.
        TextFile file = !copy && state_.file ? *state_.file : kMarkdownDefault;
        Encoded encoded = fm.encode_text(written.text, file);
        // When the encoding cannot hold the text, the bytes are UTF-8 and an uncounted "encoding"
        // loss is added.
        if (encoded.fell_back) written.losses.add("encoding");
        p.bytes = std::move(encoded.bytes);
        p.losses = texts(written.losses);
        return p;
    }
    case Format::txt: {
        TextWritten written = fm.write_text(doc, !copy && state_.file ? *state_.file : kTextDefault);
        p.bytes = std::move(written.bytes);
        p.losses = texts(written.losses);
        return p;
    }
    case Format::docx:
    case Format::odt: break;
    }

    // An in-place DOCX or ODT save needs an origin, and the thrown code becomes unsaveable in the
    // callers. A copy without an origin takes the conversion path below.
    if (!state_.origin && !copy) throw Error("format/no-origin", "no file behind this document");
    SaveOptions options;
    options.now = now();
    options.user_name = user_name();
    options.author = copy ? options.user_name : author;
    // Same format as the base, with an origin: saved against it, comment ranges included, and the
    // adapter's own phrases are the losses.
    if (f == state_.base && state_.origin) {
        if (ports_.comment_ranges) options.comment_ranges = ports_.comment_ranges(doc);
        Saved saved = adapter(f).save(doc, state_.origin, options);
        p.bytes = std::move(saved.bytes);
        p.losses = std::move(saved.losses);
        return p;
    }
    // Another format: convert for a blank document of that format and save against its origin.
    Bytes blank_bytes = f == Format::odt ? fm.blank_odt() : fm.blank_docx(options.now);
    Opened blank = adapter(f).open(blank_bytes, "");
    // Example: a Markdown document (base docx) copied to ODT is converted onto a blank ODT and
    // saved against that blank's origin; converter losses come first, then the writer's.
    Converted converted = fm.convert(doc, f, blank.doc);
    Saved saved = adapter(f).save(converted.doc, blank.origin, options);
    p.bytes = std::move(saved.bytes);
    p.losses = texts(converted.losses);
    p.losses.insert(p.losses.end(), saved.losses.begin(), saved.losses.end());
    return p;
}

void Session::confirm_save(const Document& doc, const std::optional<std::string>& author, Done done,
                           std::function<void(Prepared)> go) {
    // Always prepares the document's own format; an out-of-memory code is reported as save_memory,
    // any other code as unsaveable.
    auto prepared = with_code("format/edit-unsupported", [&] { return prepare(state_.format, doc, false, author); });
    if (auto* code = std::get_if<std::string>(&prepared)) {
        report(save_failure_reason(*code), state_.name, *code);
        done(false);
        return;
    }
    auto p = std::make_shared<Prepared>(std::get<Prepared>(std::move(prepared)));
    if (p->losses.empty() || !ports_.ui.ask) {
        // Losses wait in pending until the write succeeds, and mark_saved then moves them to
        // losses.
        state_.pending = p->losses;
        go(std::move(*p));
        return;
    }
    Question q{t("ask.lossTitle"),
               t("ask.losses", {{"name", display_name()}, {"list", join(p->losses, "; ")}}),
               {{t("ask.saveAnyway"), "save", true}, {t("ask.cancel"), "cancel", false}}};
    auto generation = generation_;
    ports_.ui.ask(q, [this, p, generation, done, go](const std::string& answer) {
        // An answer that comes after another document arrived counts as a cancel.
        if (answer != "save" || generation != generation_) {
            done(false);
            return;
        }
        state_.pending = p->losses;
        go(std::move(*p));
    });
}

// Records the document captured when the save began, so edits made during the question or the
// write leave it dirty. The author is then fixed for later saves.
void Session::mark_saved(const Document& doc, const std::optional<std::string>& author, std::size_t size) {
    SessionState next = state_;
    next.saved = doc;
    next.author = author;
    next.size = size;
    next.losses = next.pending;
    next.pending.clear();
    state_ = std::move(next);
    if (ports_.journal && ports_.journal->record) ports_.journal->record(JournalEvent{"saved", nullptr}, state_.origin, dirty());
    changed();
}

void Session::explain_download() {
    // Shown at most once across opens and closes, since download_explained carries over.
    if (state_.download_explained) return;
    state_.download_explained = true;
    if (ports_.ui.note) ports_.ui.note(t("status.downloadNote"));
}

void Session::save(Done done) {
    if (!state_.open) {
        done(false);
        return;
    }
    // With no handle or no write-back, e.g. a new or downloaded document, saving becomes a
    // save-as.
    if (!state_.handle || !ports_.host.write_back || !ports_.host.write_back() || !ports_.host.save) {
        save_as(done);
        return;
    }
    // Document and author are fixed here; the generation taken now detects a document replaced
    // before the host answers.
    Document doc = ports_.editor.doc();
    auto author = save_author();
    Handle handle = state_.handle;
    auto generation = generation_;
    confirm_save(doc, author, done, [this, doc, author, handle, generation, done](Prepared p) {
        auto bytes = std::make_shared<Bytes>(std::move(p.bytes));
        ports_.host.save(handle, *bytes, [this, doc, author, bytes, generation, done](bool ok) {
            if (generation != generation_) {  // another document arrived meanwhile
                done(ok);
                return;
            }
            if (!ok) {
                report(Reason::write, state_.name);
                done(false);
                return;
            }
            mark_saved(doc, author, bytes->size());
            done(true);
        });
    });
}

void Session::save_as(Done done) {
    if (!state_.open || !ports_.host.save_as) {
        done(false);
        return;
    }
    Document doc = ports_.editor.doc();
    auto author = save_author();
    auto generation = generation_;
    confirm_save(doc, author, done, [this, doc, author, generation, done](Prepared p) {
        std::string proposed = proposed_file_name(display_name(), state_.format);
        auto bytes = std::make_shared<Bytes>(std::move(p.bytes));
        ports_.host.save_as(proposed, *bytes, mime_type(state_.format),
                            [this, doc, author, proposed, bytes, generation, done](std::optional<SaveAsAnswer> a) {
                                // After another document arrived, done still tells whether
                                // something was written, but the state is untouched.
                                if (generation != generation_) {
                                    done(a && a->outcome != SaveAsAnswer::Outcome::cancelled);
                                    return;
                                }
                                if (!a) {
                                    report(Reason::write, proposed);
                                    done(false);
                                    return;
                                }
                                if (a->outcome == SaveAsAnswer::Outcome::cancelled) {
                                    done(false);
                                    return;
                                }
                                // A download leaves a null handle, so the next save again becomes
                                // a save-as.
                                state_.name = a->name;
                                state_.handle = a->handle;
                                if (a->handle && ports_.on_file) ports_.on_file(a->name, a->handle);
                                if (a->outcome == SaveAsAnswer::Outcome::downloaded) explain_download();
                                mark_saved(doc, author, bytes->size());
                                done(true);
                            });
    });
}

// Writes the document in format f without touching the saved document, name, handle or author;
// only the losses shown in details change.
void Session::save_copy(Format f, Done done) {
    if (!state_.open || !ports_.host.save_as) {
        done(false);
        return;
    }
    Document doc = ports_.editor.doc();
    // Prepared before any question, so a failure is reported without one.
    auto prepared = with_code("format/edit-unsupported", [&] { return prepare(f, doc, true, std::nullopt); });
    if (auto* code = std::get_if<std::string>(&prepared)) {
        report(save_failure_reason(*code), state_.name, *code);
        done(false);
        return;
    }
    auto p = std::make_shared<Prepared>(std::get<Prepared>(std::move(prepared)));
    auto generation = generation_;
    auto write = [this, f, p, generation, done] {
        std::string proposed = proposed_file_name(display_name(), f);
        ports_.host.save_as(proposed, p->bytes, mime_type(f), [this, p, proposed, generation, done](std::optional<SaveAsAnswer> a) {
            if (generation != generation_) {
                done(a && a->outcome != SaveAsAnswer::Outcome::cancelled);
                return;
            }
            if (!a) {
                report(Reason::write, proposed);
                done(false);
                return;
            }
            if (a->outcome == SaveAsAnswer::Outcome::cancelled) {
                done(false);
                return;
            }
            state_.losses = p->losses;
            // The first downloaded copy explains downloads; later downloaded copies and written
            // copies show the copySaved note with the host's name.
            if (a->outcome == SaveAsAnswer::Outcome::downloaded && !state_.download_explained) explain_download();
            else if (ports_.ui.note) ports_.ui.note(t("status.copySaved", {{"name", a->name}}));
            changed();
            done(true);
        });
    };
    if (p->losses.empty() || !ports_.ui.ask) {
        write();
        return;
    }
    Question q{t("ask.lossTitle"),
               t("ask.copyLosses", {{"format", t("format." + std::string(format_name(f)))}, {"list", join(p->losses, "; ")}}),
               {{t("ask.saveCopy"), "save", true}, {t("ask.cancel"), "cancel", false}}};
    ports_.ui.ask(q, [write, done](const std::string& answer) {
        if (answer == "save") write();
        else done(false);
    });
}

void Session::rename(const std::string& typed, Done done) {
    std::string cleaned = clean_file_name(typed);
    // Returns false without a report when nothing is open, the cleaned name is empty or it equals
    // the current name.
    if (!state_.open || cleaned.empty() || (state_.name && *state_.name == cleaned)) {
        done(false);
        return;
    }
    auto apply = [this](const std::string& name) {
        state_.name = name;
        if (ports_.journal && ports_.journal->rename) ports_.journal->rename(name);
        changed();
    };
    // Without a handle the name changes only in the session and the journal.
    if (!state_.handle) {
        apply(cleaned);
        done(true);
        return;
    }
    if (!ports_.host.rename) {
        report(Reason::rename, state_.name);
        done(false);
        return;
    }
    auto generation = generation_;
    ports_.host.rename(state_.handle, cleaned, [this, apply, cleaned, generation, done](RenameAnswer a) {
        if (generation != generation_) {
            done(false);
            return;
        }
        if (!a.ok) {
            report(Reason::rename, state_.name);
            done(false);
            return;
        }
        // The name the host reports wins when non-empty; otherwise the cleaned name is used.
        apply(a.name && !a.name->empty() ? *a.name : cleaned);
        done(true);
    });
}

void Session::print() {
    if (ports_.host.print) ports_.host.print();
}

// Opens the entry's bytes as usual and replays its events on top; a read failure, a missing replay
// port, a caught exception or an empty result returns false without a report.
bool Session::recover(const JournalEntry& entry) {
    auto result = read_document(entry.bytes, entry.name);
    auto* loaded = std::get_if<Loaded>(&result);
    if (!loaded || !ports_.journal || !ports_.journal->replay) return false;
    std::optional<Replayed> replayed;
    try {
        replayed = ports_.journal->replay(loaded->doc, entry.events);
    } catch (const std::exception&) {
        return false;
    }
    if (!replayed || !replayed->doc) return false;
    if (ports_.editor.load) ports_.editor.load(replayed->doc, replayed->history);
    SessionState next;
    next.name = entry.name;
    next.format = loaded->format;
    next.base = loaded->base;
    next.file = loaded->file;
    next.handle = entry.handle;
    next.origin = loaded->origin;
    // With no saved event the base document is the saved one, so replayed edits show as unsaved.
    next.saved = replayed->saved ? replayed->saved : loaded->doc;
    next.is_new = entry.is_new;
    next.size = entry.bytes.size();
    next.opens = state_.opens + 1;
    next.open = true;
    next.download_explained = state_.download_explained;
    state_ = std::move(next);
    ++generation_;
    if (ports_.journal->set_base)
        ports_.journal->set_base(JournalBase{entry.bytes, entry.name, state_.format, entry.handle, entry.is_new});
    if (ports_.journal->restore) ports_.journal->restore(entry.events, dirty());
    changed();
    return true;
}

void Session::close() {
    // Size and losses of the closed document stay for details, and the journal base is cleared.
    SessionState next;
    next.size = state_.size;
    next.losses = state_.losses;
    next.opens = state_.opens;
    next.download_explained = state_.download_explained;
    state_ = std::move(next);
    ++generation_;
    if (ports_.journal && ports_.journal->clear_base) ports_.journal->clear_base();
    changed();
}

void Session::adopt(Document doc) {
    // A document given without a file: ODT only when format_of says so, else DOCX. With no origin,
    // record_event ignores its events and prepare throws format/no-origin for any save that is not
    // a copy.
    Format f = ports_.formats.format_of && ports_.formats.format_of(doc) == Format::odt ? Format::odt : Format::docx;
    SessionState next;
    next.format = f;
    next.base = f;
    next.saved = doc;
    next.open = true;
    next.opens = state_.opens;
    next.download_explained = state_.download_explained;
    state_ = std::move(next);
    ++generation_;
    changed();
}

void Session::record_event(const JournalEvent& event) {
    // Only an open document with an origin is journaled, with its current dirty state.
    if (!ports_.journal || !ports_.journal->record || !state_.open || !state_.origin) return;
    ports_.journal->record(event, state_.origin, dirty());
}

Details Session::details() const {
    Details d;
    d.name = state_.name;
    d.format = state_.format;
    d.size = state_.size;
    d.losses = state_.losses;
    // Name, format, size and losses are filled even when nothing is open, so the last losses stay
    // visible after close; the facts need an open document.
    if (!state_.open) return d;
    Document doc = ports_.editor.doc ? ports_.editor.doc() : state_.saved;
    const Facts& f = ports_.facts;
    if (f.kept) d.kept = f.kept(doc);
    if (f.external && state_.origin) d.external = f.external(state_.origin, state_.base);
    if (f.changes) d.changes = f.changes(doc);
    if (f.format_changes) d.format_changes = f.format_changes(doc, state_.origin);
    return d;
}

}  // namespace oru::session
