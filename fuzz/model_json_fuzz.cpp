// A JSON document description from outside into create_document(). Bad input must end in an
// oru::Error with a code, never a crash or a hang; a document that is accepted must survive its
// own JSON form unchanged and answer the queries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "model/equal.h"
#include "model/json.h"
#include "model/model_json.h"
#include "model/query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru::model;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    DocPtr doc;
    try {
        doc = document_from_json(parse_json(text));
    } catch (const oru::Error& e) {
        if (e.code().empty()) std::abort();
        return 0;
    }
    DocPtr again = document_from_json(parse_json(write_json(document_to_json(*doc))));
    if (!deep_equal(*doc, *again)) std::abort();
    auto order = document_order(*doc);
    auto ids = collect_ids(*doc);
    if (order->size() > ids->size()) std::abort();
    for (const auto& [id, n] : *order)
        if (!find_block(*doc, id)) std::abort();
    return 0;
}
