// The minimal SDL2 + OpenGL program: a window with a GL context and one
// textured, blended full-screen quad, presented once. It reports the time
// from its main to that first present (and from its launch, when its parent
// says when that was) and its peak resident size.
#include "figures.h"
#include "minimal_gl.h"

int main(int argc, char** argv) {
    const double start = figures::NowMs();
    figures::KCChildReport report(argc, argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    figures::KCMinimalGL gl;
    if (!gl.Open(1024, 768)) return 1;
    gl.Draw();
    gl.Present();
    const double presented = figures::NowMs();
    report.Set("main_to_present_ms", presented - start);
    if (report.Launched() > 0) report.Set("launch_to_present_ms", presented - report.Launched());
    report.Set("max_rss_kb", double(figures::PeakRssKb()));
    gl.Close();
    report.Write();
    return 0;
}
