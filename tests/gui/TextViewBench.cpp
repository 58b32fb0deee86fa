// Appends 100,000 rows to a text view in a window and reports the time per
// appended row and the cost of one repaint, each at the start against at
// the end: both should stay flat, not grow with the row count.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "gui/KwContainer.h"
#include "gui/KwTextView.h"

using namespace KwSDK;

namespace {

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

void Drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

double AppendRows(KwTextView* view, int from, int count)
{
    double start = Now();
    for (int i = from; i < from + count; ++i) {
        KwString line;
        line.Format("copied file number %d.dll\r\n", i);
        view->AppendText(line);
        if (i % 100 == 0)
            Drain();
    }
    Drain();
    return (Now() - start) / count;
}

double RepaintCost(KwTextView* view)
{
    // The fastest of several batches: other work on the machine only adds.
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        const int rounds = 20;
        double start = Now();
        for (int i = 0; i < rounds; ++i)
            view->Repaint();
        double each = (Now() - start) / rounds;
        if (each < best)
            best = each;
        Drain();
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    KwContainer* window = new KwContainer;
    window->AddRef();
    window->SetStyle(STYLE_POPUP);
    window->SetBounds(50, 50, 500, 200, 0);
    KwTextView* view = new KwTextView;
    view->SetBounds(17, 20, 461, 152, 0);
    window->Add(view);
    window->Create(GetModuleHandleA(nullptr), nullptr);
    Drain();

    const int total = argc > 1 ? atoi(argv[1]) : 100000, sample = 1000;
    double firstRows = AppendRows(view, 0, sample);
    double firstPaint = RepaintCost(view);
    printf("first %d rows: %.1f us per row\n", sample, firstRows * 1e6);
    fflush(stdout);
    AppendRows(view, sample, total - 2 * sample);
    double lastRows = AppendRows(view, total - sample, sample);
    double lastPaint = RepaintCost(view);

    printf("rows appended: %d\n", view->GetRowCount() - 1);
    printf("append per row: first %d rows %.1f us, last %d rows %.1f us, ratio %.2f\n", sample,
           firstRows * 1e6, sample, lastRows * 1e6, lastRows / firstRows);
    printf("one repaint: at %d rows %.1f us, at %d rows %.1f us, ratio %.2f\n", sample,
           firstPaint * 1e6, total, lastPaint * 1e6, lastPaint / firstPaint);
    window->Destroy();
    window->Release();
    Drain();
    return 0;
}
