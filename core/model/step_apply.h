#pragma once
// Applying one step: the field guard, then the step's own rule. The result holds the new document
// (the very same record when nothing changed), one inverse step, the position map and the ids of
// the blocks whose rendering must be refreshed.
//
// Steps of type "table" are applied by apply_table_step(), defined in table_step.cpp:
//
//     StepResult apply_table_step(const DocPtr& doc, const Step& step, Touched& touched);
//
// It receives the step after the field guard, must add the table id to touched.tables (and the
// ids of paragraphs it rebuilt to touched.paragraphs), and raises ModelError on refusal.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/position.h"
#include "model/step.h"

namespace oru::model {

// A position map: from a position in the document before a step and an association (-1 or 1)
// to a position in the document after it. An empty map is the identity.
using PositionMap = std::function<Position(const Position& pos, int assoc)>;

// Applies the maps one after the other.
Position map_position(const std::vector<PositionMap>& maps, Position pos, int assoc = 1);

// What the steps of one transaction touched, for the closing checks.
struct Touched {
    std::set<std::string> paragraphs{};
    std::set<std::string> stories{};
    std::set<std::string> cells{};
    std::set<std::string> tables{};
    bool sections = false;
};

struct StepResult {
    DocPtr doc{};
    Step inverse{};
    PositionMap map{};  // empty: identity
    std::vector<std::string> changed{};
};

// The result of a step that changes nothing: the same document, the step as its own inverse.
StepResult unchanged(const DocPtr& doc, const Step& step);

// Runs the field guard and the step's rule; raises ModelError.
StepResult apply_step(const DocPtr& doc, const Step& step, Touched& touched);

// Raises model/in-field when the step would edit the text of a field that crosses paragraphs.
void field_guard(const Document& doc, const Step& step);

// Defined by the table operations (table_step.cpp).
StepResult apply_table_step(const DocPtr& doc, const Step& step, Touched& touched);

// Helpers the step rules share.
// The paragraph with this id: model/unknown-block when absent, model/bad-step for another type.
FoundBlock find_paragraph(const Document& doc, const std::string& id);
// Raises model/duplicate-id "id {id} is already in use" for the first id in use or repeated.
void check_ids_unused(const Document& doc, const std::vector<std::string>& ids,
                      const std::set<std::string>& allowed = {});

}  // namespace oru::model
