// The figures' baseline: the least an SDL2 + OpenGL program does to show
// textured, blended quads. It opens a window with a GL context the way the
// platform layer does (SDL's default visual with a 24-bit depth and an 8-bit
// stencil buffer), makes one texture and draws through the same fixed-function
// pipeline as the game's renderer (client vertex arrays, modulated texture,
// alpha blending), so that what the game costs beyond it is the game's own.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace figures {

class KCMinimalGL {
public:
    struct Vertex {
        float x, y, u, v;
        uint32_t color;
    };

    ~KCMinimalGL() { Close(); }

    // A hidden width x height window (headless under SDL_VIDEODRIVER=offscreen),
    // its context, a 256 x 256 texture and the blend state. False on failure.
    bool Open(int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        m_videoInit = true;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        m_window = SDL_CreateWindow("minimal", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) return false;
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) return false;
        SDL_GL_SetSwapInterval(1);
        m_width = width;
        m_height = height;

        std::vector<uint32_t> pixels(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                pixels[size_t(y) * 256 + size_t(x)] = 0xC0000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80u;
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, width, height);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        Layout(1, 1, 0.0f);
        return true;
    }

    void Close() {
        if (m_context) {
            if (m_texture) glDeleteTextures(1, &m_texture);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_texture = 0;
        m_context = nullptr;
        m_window = nullptr;
        m_videoInit = false;
    }

    // `quads` quads in `drawCalls` draws of about equal size: the first covers
    // the screen, the others are `size` x `size` squares laid over it in rows.
    void Layout(int quads, int drawCalls, float size) {
        m_vertices.clear();
        m_indices.clear();
        m_draws.clear();
        const int columns = size > 0.0f ? std::max(1, int(float(m_width) / size)) : 1;
        for (int i = 0; i < quads; ++i) {
            float x = 0, y = 0, w = float(m_width), h = float(m_height);
            if (i > 0) {
                const int k = i - 1;
                x = float(k % columns) * size;
                y = std::fmod(float(k / columns) * size, std::max(1.0f, float(m_height) - size));
                w = h = size;
            }
            const uint16_t base = uint16_t(m_vertices.size() & 0xFFFF);
            const uint32_t color = 0xFFFFFFFFu;
            m_vertices.push_back({x, y, 0, 0, color});
            m_vertices.push_back({x + w, y, 1, 0, color});
            m_vertices.push_back({x, y + h, 0, 1, color});
            m_vertices.push_back({x + w, y + h, 1, 1, color});
            for (uint16_t d : {0, 1, 2, 2, 1, 3}) m_indices.push_back(uint16_t(base + d));
        }
        drawCalls = std::max(1, std::min(drawCalls, quads));
        for (int c = 0; c < drawCalls; ++c) {
            const int first = quads * c / drawCalls, last = quads * (c + 1) / drawCalls;
            m_draws.push_back({first * 6, (last - first) * 6});
        }
    }

    // Clears and draws the laid-out quads.
    void Draw() {
        glClearColor(0.27f, 0.27f, 0.27f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        const GLsizei stride = sizeof(Vertex);
        glVertexPointer(2, GL_FLOAT, stride, &m_vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, stride, &m_vertices[0].u);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &m_vertices[0].color);
        for (const Draw_& d : m_draws)
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_SHORT, m_indices.data() + d.first);
    }

    // Shows the frame and waits until the GPU is done with it.
    void Present() {
        SDL_GL_SwapWindow(m_window);
        glFinish();
    }

private:
    struct Draw_ {
        int first, count;
    };

    bool m_videoInit = false;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_texture = 0;
    int m_width = 0, m_height = 0;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<Draw_> m_draws;
};

}  // namespace figures
