// Save questions one at a time: however many downloads start at once, the
// user sees one save dialog, and the next only after answering it.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "browser/prompts/save_questions.h"

namespace browser {

class SaveQuestionQueue {
 public:
  // Puts `question` to the user (through `asker`) when no other save question is open; until
  // then it waits its turn, in order. A question whose `still_wanted` says
  // no by its turn (its download ended meanwhile) is dropped unasked.
  void AskInTurn(std::shared_ptr<SaveQuestions> asker, SaveQuestion question, SaveAnswer answer,
                 std::function<bool()> still_wanted);

 private:
  struct Waiting {
    std::shared_ptr<SaveQuestions> asker;
    SaveQuestion question;
    SaveAnswer answer;
    std::function<bool()> still_wanted;
  };
  struct Queue {
    bool asking = false;
    std::deque<Waiting> waiting;
  };
  static void AskNext(const std::shared_ptr<Queue>& queue);

  // Shared with the open question's answer, which may come after the queue
  // has gone with its engine.
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace browser
