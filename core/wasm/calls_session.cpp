// The document session's open for the page: a file's bytes become a document kept behind the same
// integer handles as the document calls (doc.json, tx.apply, doc.release work on it).
//
//   session.open   envelope { name, size?, locale? } + the file's bytes
//                  -> { handle, format, losses: [{ key, n, names? }], texts: [loss text] }
//   session.blank  { format, locale? } -> { handle, format }
//
// The format comes from the bytes (sniffing), never from the name; text and Markdown files become
// documents built on a blank DOCX. A file the session refuses comes back as { code, message }: the
// message is the session's reason in the asked language ("“a.docx” could not be read: it may be
// damaged."), the code the reader's own ("odf/parse-error", ...) or "session/<reason>" when the
// refusal is the session's (empty, size, legacy, rtf, encrypted, unknown, ...). A declared size
// above the limit is refused before the bytes are looked at, so the page need not send them.
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "formats/wiring.h"
#include "i18n/messages.h"
#include "json/json.h"
#include "session/format.h"
#include "session/reasons.h"
#include "session/session.h"
#include "session/sniff.h"
#include "wasm/dispatch.h"
#include "wasm/documents.h"

namespace oru::bridge {
namespace {

using json::Value;

struct Envelope {
    Value header;
    std::string_view bytes;
};

Envelope open_envelope(std::string_view input) {
    std::size_t cut = input.find('\n');
    if (cut == std::string_view::npos) throw Error("bridge/bad-input", "bridge: session.open input has no header line");
    Value header = json::parse_json(input.substr(0, cut));
    if (!header.is_object()) throw Error("bridge/bad-input", "bridge: session.open header must be an object");
    return {std::move(header), input.substr(cut + 1)};
}

std::string locale_of(const Value& header) {
    const Value* v = header.find("locale");
    if (!v || v->is_null()) return "en";
    if (!v->is_string()) throw Error("bridge/bad-input", "bridge: locale must be a language tag");
    return v->as_string();
}

// One open, run on a session of its own: the page keeps what it needs (the handle, the losses);
// the session's failure, when there is one, is kept to be thrown.
struct OneOpen {
    i18n::Messages messages;
    session::Document loaded;
    std::optional<session::Failure> failure;
    std::optional<session::LossRecord> opened;  // what the Markdown reader left out
    Bytes file;

    explicit OneOpen(const std::string& locale) : messages(i18n::MessagesOptions{locale}) {}

    session::SessionPorts ports() {
        session::SessionPorts p;
        p.formats = formats::builtin_formats();
        // The session turns the open losses into texts; the page also wants the records.
        auto read_markdown = p.formats.read_markdown;
        if (read_markdown)
            p.formats.read_markdown = [this, read_markdown](std::string_view text, const session::Document& blank) {
                session::MarkdownRead read = read_markdown(text, blank);
                opened = read.losses;
                return read;
            };
        p.editor.doc = [this] { return loaded; };
        p.editor.load = [this](const session::Document& d, const session::History&) { loaded = d; };
        p.ui.t = session::translate_with(messages);
        p.ui.number = [this](double v) { return messages.number(v); };
        p.ui.report = [this](const session::Failure& f) { failure = f; };
        p.host.read = [this](const session::FileItem& item, std::function<void(std::optional<session::ReadFile>)> done) {
            done(session::ReadFile{item.name.value_or(""), std::move(file), nullptr});
        };
        return p;
    }

    [[noreturn]] void fail() const {
        const session::Failure& f = *failure;
        std::string code = f.code ? *f.code : "session/" + std::string(session::reason_name(f.reason));
        throw Error(code, session::failure_message(f, session::translate_with(messages)));
    }
};

Value losses_json(const session::LossRecord& record) {
    Value::Array out;
    for (const session::LossEntry& e : record.entries()) {
        Value::Object o{{"key", Value(e.key)}, {"n", Value(e.n)}};
        if (!e.names.empty()) {
            Value::Array names;
            for (const auto& n : e.names) names.push_back(Value(n));
            o.emplace_back("names", Value::array(std::move(names)));
        }
        out.push_back(Value::object(std::move(o)));
    }
    return Value::array(std::move(out));
}

Value texts_json(const std::vector<std::string>& texts) {
    Value::Array out;
    for (const auto& t : texts) out.push_back(Value(t));
    return Value::array(std::move(out));
}

Registration open_call("session.open", [](std::string_view input) {
    Envelope env = open_envelope(input);
    const Value* name_value = env.header.find("name");
    if (name_value && !name_value->is_null() && !name_value->is_string())
        throw Error("bridge/bad-input", "bridge: session.open name must be a file name");
    std::optional<std::string> name;
    if (name_value && name_value->is_string() && !name_value->as_string().empty()) name = name_value->as_string();
    std::optional<std::uint64_t> size;
    if (const Value* s = env.header.find("size"); s && !s->is_null()) {
        if (!s->is_number() || !(s->as_number() >= 0)) throw Error("bridge/bad-input", "bridge: session.open size must be a byte count");
        size = s->as_number() >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(s->as_number());
    }

    OneOpen one(locale_of(env.header));
    one.file.assign(env.bytes.begin(), env.bytes.end());
    session::Session session(one.ports());
    bool ok = false;
    session.open_item(session::FileItem{name, size, nullptr}, [&](bool r) { ok = r; });
    if (!ok) {
        if (!one.failure) one.failure = session::Failure{session::Reason::damaged, name, "format/unreadable"};
        one.fail();
    }
    std::int64_t handle = adopt(formats::model_of(one.loaded));
    Value::Object out{{"handle", Value(handle)},
                      {"format", Value(std::string(session::format_name(session.format())))},
                      {"losses", losses_json(one.opened.value_or(session::LossRecord{}))},
                      {"texts", texts_json(session.opened_losses())}};
    return json::write_json(Value::object(std::move(out)));
});

Registration blank_call("session.blank", [](std::string_view input) {
    Value header = json::parse_json(input);
    if (!header.is_object()) throw Error("bridge/bad-input", "bridge: session.blank expects { format }");
    const Value* f = header.find("format");
    std::optional<session::Format> format = f && f->is_string() ? session::parse_format(f->as_string()) : std::nullopt;
    if (!format || (*format != session::Format::docx && *format != session::Format::odt))
        throw Error("bridge/bad-input", "bridge: session.blank format must be docx or odt");

    OneOpen one(locale_of(header));
    session::Session session(one.ports());
    bool ok = false;
    session.new_document(*format, [&](bool r) { ok = r; });
    if (!ok) {
        if (!one.failure) one.failure = session::Failure{session::Reason::damaged, std::nullopt, "format/unreadable"};
        one.fail();
    }
    std::int64_t handle = adopt(formats::model_of(one.loaded));
    return json::write_json(Value::object(
        {{"handle", Value(handle)}, {"format", Value(std::string(session::format_name(session.format())))}}));
});

}  // namespace
}  // namespace oru::bridge
