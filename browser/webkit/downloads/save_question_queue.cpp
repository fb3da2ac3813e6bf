#include "browser/downloads/save_question_queue.h"

#include <deque>

namespace browser {
namespace {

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

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

void AskNext() {
  Queue& queue = TheQueue();
  while (!queue.asking && !queue.waiting.empty()) {
    Waiting next = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    if (next.still_wanted && !next.still_wanted()) continue;
    queue.asking = true;
    next.asker->Ask(next.question,
                    [answer = std::move(next.answer)](std::optional<std::string> path) {
                      TheQueue().asking = false;
                      answer(std::move(path));
                      AskNext();
                    });
  }
}

}  // namespace

void AskInTurn(std::shared_ptr<SaveQuestions> asker, SaveQuestion question, SaveAnswer answer,
               std::function<bool()> still_wanted) {
  TheQueue().waiting.push_back(
      {std::move(asker), std::move(question), std::move(answer), std::move(still_wanted)});
  AskNext();
}

}  // namespace browser
