#pragma once

#include <atomic>
#include <cstdint>

#include "app/AppError.h"

// The user stopped a long operation; nothing of it was kept.
class OperationCancelled : public AppError {
public:
    using AppError::AppError;
};

// How far a long operation on another thread has come, and the user's wish to stop it. The
// working thread reports and asks; the window's thread reads and cancels. Lock-free.
class TransferProgress {
public:
    enum class Stage { Connecting, Receiving, Reading };

    struct State {
        Stage stage = Stage::Connecting;
        std::uint64_t done = 0;
        std::uint64_t total = 0;  // 0 while unknown
    };

    void Report(Stage stage, std::uint64_t done, std::uint64_t total) {
        m_done.store(done, std::memory_order_relaxed);
        m_total.store(total, std::memory_order_relaxed);
        m_stage.store(stage, std::memory_order_release);
    }
    State Read() const {
        State state;
        state.stage = m_stage.load(std::memory_order_acquire);
        state.done = m_done.load(std::memory_order_relaxed);
        state.total = m_total.load(std::memory_order_relaxed);
        return state;
    }

    void Cancel() { m_cancelled.store(true); }
    bool Cancelled() const { return m_cancelled.load(); }
    // The working thread's check at each step it may stop at.
    void StopIfCancelled() const {
        if (Cancelled()) throw OperationCancelled("已取消更新，没有做任何更改。");
    }

private:
    std::atomic<Stage> m_stage{Stage::Connecting};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<bool> m_cancelled{false};
};
