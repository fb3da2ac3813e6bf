// Save questions one at a time: however many downloads start at once, the
// user sees one save dialog, and the next only after answering it.
#pragma once

#include <functional>
#include <memory>

#include "browser/prompts/save_questions.h"

namespace browser {

// Puts `question` to the user (through `asker`) when no other save question is open; until
// then it waits its turn, in order. A question whose `still_wanted` says
// no by its turn (its download ended meanwhile) is dropped unasked.
void AskInTurn(std::shared_ptr<SaveQuestions> asker, SaveQuestion question, SaveAnswer answer,
               std::function<bool()> still_wanted);

}  // namespace browser
