/*
 * Each question's answer starts the next waiting one, so the queue moves on without a timer or a
 * thread.
 */
#include "browser/downloads/save_question_queue.h"

namespace browser {

void SaveQuestionQueue::AskNext(const std::shared_ptr<Queue>& queue) {
  while (!queue->asking && !queue->waiting.empty()) {
    Waiting next = std::move(queue->waiting.front());
    queue->waiting.pop_front();
    // An empty still_wanted counts as yes; a dropped question's answer never runs.
    if (next.still_wanted && !next.still_wanted()) continue;
    queue->asking = true;
    // `next` dies with this pass, so an asker answering later must copy what it needs from the
    // question.
    next.asker->Ask(next.question,
                    [answer = std::move(next.answer),
                     weak = std::weak_ptr<Queue>(queue)](std::optional<std::string> path) {
                      // With the queue gone, the answer is still delivered, but nothing further is
                      // asked.
                      const auto queue = weak.lock();
                      if (queue) queue->asking = false;
                      answer(std::move(path));
                      if (queue) AskNext(queue);
                    });
  }
}

void SaveQuestionQueue::AskInTurn(std::shared_ptr<SaveQuestions> asker, SaveQuestion question,
                                  SaveAnswer answer, std::function<bool()> still_wanted) {
  queue_->waiting.push_back(
      {std::move(asker), std::move(question), std::move(answer), std::move(still_wanted)});
  AskNext(queue_);
}

}  // namespace browser
