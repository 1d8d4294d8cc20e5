// A loop driver that hands every call on to another one; the test drivers
// derive from it and override only the calls they watch or hold up.
#pragma once

#include "engine/app/application.h"

class KCDriverRelay : public KSM::KIAppDriver {
public:
    explicit KCDriverRelay(KSM::KIAppDriver* inner = nullptr) : m_inner(inner) {}
    void SetInner(KSM::KIAppDriver* inner) { m_inner = inner; }
    KSM::KIAppDriver* Inner() const { return m_inner; }

    bool CanRun() override { return m_inner->CanRun(); }
    int32_t BeginFrame() override { return m_inner->BeginFrame(); }
    void EndFrame() override { m_inner->EndFrame(); }
    void TickFrameTimer() override { m_inner->TickFrameTimer(); }
    void AgeKeys() override { m_inner->AgeKeys(); }
    void PumpMessages() override { m_inner->PumpMessages(); }
    void SetVideoMode(int32_t width, int32_t height, bool fullscreen, bool letterbox) override {
        m_inner->SetVideoMode(width, height, fullscreen, letterbox);
    }
    void UpdateSound() override { m_inner->UpdateSound(); }

protected:
    KSM::KIAppDriver* m_inner;
};
