/*
 * bench_guarded_call: what the frame costs. One guarded call around an empty
 * worker (the recovery point installed in the thread storage block, the
 * worker called, the previous point put back), against a plain indirect call
 * of the same worker, with its two parts (the host's threadStorage service
 * and setjmp) timed alone; and one whole routine-slot call through the loaded
 * handler: a WRITE of an 80-byte record to /dev/null and a READ of an
 * 80-byte record.
 *
 *   bench_guarded_call [Google Benchmark options]
 */
#include <benchmark/benchmark.h>
#include <setjmp.h>

#include "bench/handler_side.h"
#include "frame/guarded_call.h"

namespace {

/* Kept out of line and opaque, so the call cannot be folded away. */
extern "C" __attribute__((noinline)) void emptyWorker(FileControlBlock *fcb, ProgramContext *ctx)
{
    asm volatile("" : : "r"(fcb), "r"(ctx) : "memory");
}

void BM_PlainIndirectCall(benchmark::State &state)
{
    FileControlBlock fcb{};
    ProgramContext ctx{};
    RtqWorker worker = emptyWorker;
    for (auto _ : state) {
        benchmark::DoNotOptimize(worker);
        worker(&fcb, &ctx);
    }
}
BENCHMARK(BM_PlainIndirectCall);

void BM_GuardedCallEmptyWorker(benchmark::State &state)
{
    FileControlBlock fcb{};
    ProgramContext ctx{};
    RtqWorker worker = emptyWorker;
    for (auto _ : state) {
        benchmark::DoNotOptimize(worker);
        rtqGuardedCall(worker, &fcb, &ctx);
    }
}
BENCHMARK(BM_GuardedCallEmptyWorker);

/* The two parts of the guarded call's cost, for telling where it goes. */
void BM_ThreadStorageService(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(threadStorage());
}
BENCHMARK(BM_ThreadStorageService);

void BM_SetjmpAlone(benchmark::State &state)
{
    jmp_buf point;
    for (auto _ : state) {
        if (setjmp(point) != 0)
            state.SkipWithError("resumed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetjmpAlone);

void BM_SlotWriteToDevNull(benchmark::State &state)
{
    bench::SlotSession session("/dev/null", bench::kSlotWrite);
    for (auto _ : state)
        session.call();
    session.finish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlotWriteToDevNull);

void BM_SlotRead(benchmark::State &state)
{
    bench::SlotSession session("", bench::kSlotRead);
    for (auto _ : state)
        session.call();
    session.finish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlotRead);

} // namespace

BENCHMARK_MAIN();
