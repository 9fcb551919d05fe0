#pragma once
// The rules of each step kind, called by apply_step() after the field guard.
#include "model/step_apply.h"

namespace oru::model::steps {

StepResult replace(const DocPtr& doc, const Step& s, Touched& t);
StepResult mark(const DocPtr& doc, const Step& s, Touched& t);
StepResult set_block(const DocPtr& doc, const Step& s, Touched& t);
StepResult split(const DocPtr& doc, const Step& s, Touched& t);
StepResult join(const DocPtr& doc, const Step& s, Touched& t);
StepResult insert_blocks(const DocPtr& doc, const Step& s, Touched& t);
StepResult remove_blocks(const DocPtr& doc, const Step& s, Touched& t);
StepResult set_section(const DocPtr& doc, const Step& s, Touched& t);
StepResult define_list(const DocPtr& doc, const Step& s, Touched& t);
StepResult define_story(const DocPtr& doc, const Step& s, Touched& t);
StepResult define_asset(const DocPtr& doc, const Step& s, Touched& t);
StepResult define_style(const DocPtr& doc, const Step& s, Touched& t);

// Records that a container lost or gained blocks: its cell, or its story (and the sections for
// the body's top level).
void touch_container(Touched& t, const Container& c);

[[noreturn]] inline void bad_step(const std::string& detail);

}  // namespace oru::model::steps

#include "model/model_error.h"

namespace oru::model::steps {
[[noreturn]] inline void bad_step(const std::string& detail) { throw ModelError("model/bad-step", detail); }
}  // namespace oru::model::steps
