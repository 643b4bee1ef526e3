#pragma once

#include <functional>
#include <memory>

// Runs `step(i, next)` for i = 0 … count-1 strictly one after the other: each
// step calls `next` when it has finished, also later from a continuation.
// `finish` runs after the last step.
inline void inTurn(int count, std::function<void(int i, std::function<void()> next)> step, std::function<void()> finish)
{
    struct Loop
    {
        int count;
        std::function<void(int, std::function<void()>)> step;
        std::function<void()> finish;
        static void run(const std::shared_ptr<Loop> &loop, int i)
        {
            if (i >= loop->count) {
                if (loop->finish)
                    loop->finish();
                return;
            }
            loop->step(i, [loop, i] { run(loop, i + 1); });
        }
    };
    Loop::run(std::make_shared<Loop>(Loop{count, std::move(step), std::move(finish)}), 0);
}
