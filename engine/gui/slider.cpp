/*
 * Implements three sliders: two with buttons, knob and track cut from one texture strip, and a
 * simpler one with a runner over a two-part track. The strip sliders share a base that turns the
 * track's ends into local button positions, maps the value range onto the knob's travel and keeps
 * a normal, hover or pressed state for each button and the knob. SLIDER12 takes input by polling
 * in Update, while SLIDER13 refreshes its pieces after the mouse handlers and gets its geometry
 * anew once its texture is loaded. Input handlers read the shared pointer position and return
 * their result through the shared event.
 */
#include "slider.h"

#include <algorithm>
#include <cmath>

#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/render/mesh.h"
#include "gui_reader.h"
#include "widget_support.h"

namespace KSM {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// The area round the track: an ellipse with the track's ends as foci.
constexpr float kAreaSlack = 1.05f;

// Frames of the strips: decrease button, increase button and knob take
// three each (normal, hover, pressed), then the caps, the body, the fill.
constexpr int32_t kDecreaseFrame = 0;
constexpr int32_t kIncreaseFrame = 3;
constexpr int32_t kKnobFrame = 6;
constexpr int32_t kStartCapFrame = 9;
constexpr int32_t kBodyFrame = 10;
constexpr int32_t kEndCapFrame = 11;
constexpr int32_t kFillFrame = 12;

float Dot(const KS_VECTOR2& a, const KS_VECTOR2& b) { return a.x * b.x + a.y * b.y; }

KS_VECTOR2 Unit(KS_VECTOR2 v) {
    v.Normalize();
    return v;
}

float FrameWidthOf(const KS_TEXTURE* texture, int32_t frames) {
    // The division is on integers, so a remainder is dropped: a strip 400 wide with 12 frames
    // gives 33. Without a texture the width is 0 and the buttons sit right on the track's ends.
    return texture ? static_cast<float>(texture->width / frames) : 0.0f;
}

// One frame of the strip, centred on its transform.
std::unique_ptr<KS_QUAD> MakePiece(KS_TEXTURE* texture, KS_TRANSFORM* transform, float width, float height,
                                   int32_t frames, int32_t frame) {
    auto quad = std::make_unique<KS_QUAD>(texture, transform);
    quad->SetSize(width, height);
    quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    quad->SetGridCell(frames, 1, frame, false);
    return quad;
}

// Builds the pieces both strip sliders share; the fill only for 13 frames.
void BuildPieces(KS_SLIDER_PIECES& pieces, KS_TEXTURE* texture, KS_TRANSFORM* dec, KS_TRANSFORM* inc,
                 KS_TRANSFORM* knob, const KS_VECTOR2& travelStart, const KS_VECTOR2& travelEnd,
                 const KS_VECTOR2& direction, float travelLength, float angle, float frameWidth,
                 float frameHeight, int32_t frames) {
    using P = KS_SLIDER_PIECES;
    // These three quads use the slider's own transforms, which are already placed, so only their
    // angle is set here. The remaining pieces get both position and angle from the travel below.
    pieces.quads[P::kDecrease] = MakePiece(texture, dec, frameWidth, frameHeight, frames, kDecreaseFrame);
    pieces.quads[P::kIncrease] = MakePiece(texture, inc, frameWidth, frameHeight, frames, kIncreaseFrame);
    pieces.quads[P::kKnob] = MakePiece(texture, knob, frameWidth, frameHeight, frames, kKnobFrame);
    dec->SetAngle(angle);
    inc->SetAngle(angle);
    knob->SetAngle(angle);

    // The caps sit half a frame outside the knob's travel, the body between them.
    const KS_VECTOR2 startCap = travelStart - direction * (frameWidth / 2.0f);
    const KS_VECTOR2 endCap = travelEnd + direction * (frameWidth / 2.0f);
    KS_TRANSFORM& startT = pieces.transforms[P::kStartCap];
    KS_TRANSFORM& endT = pieces.transforms[P::kEndCap];
    KS_TRANSFORM& bodyT = pieces.transforms[P::kBody];
    startT.SetPosition(startCap.x, startCap.y, 0.0f);
    endT.SetPosition(endCap.x, endCap.y, 0.0f);
    const KS_VECTOR2 middle = (startCap + endCap) * 0.5f;
    bodyT.SetPosition(middle.x, middle.y, 0.0f);
    startT.SetAngle(angle);
    endT.SetAngle(angle);
    // The body's length is its quad's height, hence the quarter turn against the caps. It is 2
    // units longer than the travel, so it reaches 1 unit under each cap and leaves no seam.
    bodyT.SetAngle(angle - kPi / 2.0f);
    pieces.quads[P::kStartCap] = MakePiece(texture, &startT, frameWidth, frameHeight, frames, kStartCapFrame);
    pieces.quads[P::kEndCap] = MakePiece(texture, &endT, frameWidth, frameHeight, frames, kEndCapFrame);
    pieces.quads[P::kBody] = MakePiece(texture, &bodyT, frameWidth, travelLength + 2.0f, frames, kBodyFrame);

    if (frames > kFillFrame) {
        KS_TRANSFORM& fillT = pieces.transforms[P::kFill];
        // The fill starts at the travel's start with no height and gets its length later from
        // UpdateFill. Its hot spot differs from the other pieces so that it grows from that start
        // and not from its middle.
        fillT.SetPosition(travelStart.x, travelStart.y, 0.0f);
        fillT.SetAngle(angle - kPi / 2.0f);
        pieces.quads[P::kFill] = MakePiece(texture, &fillT, frameWidth, 0.0f, frames, kFillFrame);
        pieces.quads[P::kFill]->SetHotSpot(HS_MU, 0.0f, 0.0f);
    }
}

// The state is added to the part's first frame, so the state values must run 0, 1, 2 in the
// strip's order. A hovered increase button shows frame 3 + 1 = 4.
void ShowStates(KS_SLIDER_PIECES& pieces, int32_t frames, int32_t dec, int32_t inc, int32_t knob) {
    using P = KS_SLIDER_PIECES;
    if (pieces.quads[P::kDecrease]) pieces.quads[P::kDecrease]->SetGridCell(frames, 1, kDecreaseFrame + dec, false);
    if (pieces.quads[P::kIncrease]) pieces.quads[P::kIncrease]->SetGridCell(frames, 1, kIncreaseFrame + inc, false);
    if (pieces.quads[P::kKnob]) pieces.quads[P::kKnob]->SetGridCell(frames, 1, kKnobFrame + knob, false);
}

// Caps, body (and fill) under the buttons and the knob.
void DrawPieces(const KS_SLIDER_PIECES& pieces) {
    using P = KS_SLIDER_PIECES;
    // This is the drawing order, back to front. Pieces that were not built are skipped, as the
    // fill is for a 12-frame strip.
    for (int32_t piece : {P::kStartCap, P::kEndCap, P::kBody, P::kFill, P::kDecrease, P::kIncrease, P::kKnob})
        if (pieces.quads[size_t(piece)]) pieces.quads[size_t(piece)]->DrawWorld();
}

[[maybe_unused]] const bool kSlider12Registered = RegisterGuiElement("SLIDER12", &ReadGuiSlider12);
[[maybe_unused]] const bool kSlider13Registered = RegisterGuiElement("SLIDER13", &ReadGuiSlider13);
[[maybe_unused]] const bool kSimpleSliderRegistered = RegisterGuiElement("SIMPLESLIDER", &ReadGuiSimpleSlider);

}  // namespace

// --- KC_BASESLIDER -------------------------------------------------------------

KC_BASESLIDER::KC_BASESLIDER(int32_t id, const KS_VECTOR2& start, const KS_VECTOR2& end, float frameSize,
                             float radius, float buttonDistance, float minimum, float maximum, float step,
                             float value)
    : KC_GUI_OBJECT(id),
      m_minimum(minimum),
      m_maximum(maximum),
      m_step(step),
      m_value(value),
      m_start(start),
      m_end(end),
      m_frameSize(frameSize),
      m_buttonDistance(buttonDistance),
      m_radius(radius) {
    // Buttons and knob are children of the slider's transform, so their positions are local to it
    // and the hit circles follow when the slider moves.
    m_decTransform.parent = m_transform;
    m_incTransform.parent = m_transform;
    m_knobTransform.parent = m_transform;
    m_decArea.Init(KCHitArea::kCircle, &m_decTransform, radius, radius);
    m_incArea.Init(KCHitArea::kCircle, &m_incTransform, radius, radius);
    m_knobArea.Init(KCHitArea::kCircle, &m_knobTransform, radius, radius);
    // AdjustEnds must come first, since SetTrack measures the distance between the buttons it
    // places. The SetValue reached from here is this class's own, because derived parts do not
    // exist yet during base construction.
    AdjustEnds();
    SetTrack();
}

KC_BASESLIDER::~KC_BASESLIDER() { delete m_valueChanged; }

void KC_BASESLIDER::SetValueChangedCallback(KCCallback* record) {
    // The early return keeps the record from being deleted when it is set to itself.
    if (record == m_valueChanged) return;
    delete m_valueChanged;
    m_valueChanged = record;
}

void KC_BASESLIDER::SetFrameSize(float frameSize) {
    m_frameSize = frameSize;
    AdjustEnds();
    SetTrack();
}

// Places the slider at the middle of its track and stores everything else relative to that point.
// For ends (0,0) and (200,0), frame size 20 and button distance 1.5, the middle is (100,0), the
// buttons lie at x -90 and 90, the local ends at -100 and 100, and the inset is 30. The original
// ends are left untouched, so a new frame size can be applied again without drift.
void KC_BASESLIDER::AdjustEnds() {
    // The buttons' centres sit half a frame inside the track's ends.
    const KS_VECTOR2 u = Unit(m_end - m_start);
    const KS_VECTOR2 a = m_start + u * (m_frameSize / 2.0f);
    const KS_VECTOR2 b = m_end - u * (m_frameSize / 2.0f);
    const KS_VECTOR2 middle = (a + b) * 0.5f;
    m_transform->SetPosition(middle.x, middle.y);
    const KS_VECTOR2 dec = a - middle;
    const KS_VECTOR2 inc = b - middle;
    m_decTransform.SetPosition(dec.x, dec.y, 0.0f);
    m_incTransform.SetPosition(inc.x, inc.y, 0.0f);
    m_direction = Unit(inc - dec);
    m_startLocal = m_start - middle;
    m_endLocal = m_end - middle;
    m_inset = m_buttonDistance * m_frameSize;
}

void KC_BASESLIDER::SetTrack() { SetRange(m_minimum, m_maximum); }

// Computes how far the knob moves per unit of value, then sets the current value again so that it
// is clamped to the new range and the knob is moved. With buttons 180 apart and an inset of 30 on
// each side, the travel is 120, so a range of 0 to 100 gives 1.2 per unit. An empty range gives 0
// instead of a division by zero.
void KC_BASESLIDER::SetRange(float minimum, float maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    const KS_VECTOR2 track = m_incTransform.GetPosition() - m_decTransform.GetPosition();
    const float span = std::fabs(maximum - minimum);
    m_perUnitLength = span > 0.0f ? (track.Length() - 2.0f * m_inset) / span : 0.0f;
    m_insetVector = m_direction * m_inset;
    m_perUnit = m_direction * m_perUnitLength;
    SetValue(m_value);
}

void KC_BASESLIDER::SetValue(float value) {
    // NaN would pass through the min and max below unchanged, so it is replaced by the minimum
    // first.
    if (std::isnan(value)) value = m_minimum;
    m_value = std::max(std::min(value, m_maximum), m_minimum);
    const KS_VECTOR2 knob = TravelStart() + m_perUnit * (m_value - m_minimum);
    m_knobTransform.SetPosition(knob.x, knob.y, 0.0f);
    // The record runs on each call, even when the value stays the same, and only after value and
    // knob are set, so it can read both.
    if (m_valueChanged) KCCallback::Invoke(m_valueChanged, reinterpret_cast<uintptr_t>(this));
}

KS_VECTOR2 KC_BASESLIDER::TravelStart() const { return m_decTransform.GetPosition() + m_insetVector; }
KS_VECTOR2 KC_BASESLIDER::TravelEnd() const { return m_incTransform.GetPosition() - m_insetVector; }

float KC_BASESLIDER::TravelLength() const {
    return (m_incTransform.GetPosition() - m_decTransform.GetPosition()).Length() - 2.0f * m_inset;
}

// Gives the track's direction as an angle. An arc cosine alone covers only half a turn, so a track
// that does not rise in y uses the opposite direction plus half a turn: direction (0,-1) gives one
// and a half pi. The clamp matters because rounding can push a unit component just past 1, where
// acos returns NaN.
float KC_BASESLIDER::TrackAngle() const {
    const float x = std::max(-1.0f, std::min(1.0f, m_direction.x));
    if (m_end.y > m_start.y) return std::acos(x);
    return std::acos(-x) + kPi;
}

// A temporary transform under the slider's own does the conversion, so the result includes the
// slider's parents too.
KS_VECTOR2 KC_BASESLIDER::ToWorld(const KS_VECTOR2& local) const {
    KS_TRANSFORM point;
    point.SetPosition(local.x, local.y, 0.0f);
    point.parent = m_transform;
    return point.GetWorld().GetPosition();
}

bool KC_BASESLIDER::IsPointerInArea(const KS_VECTOR2& pointer) const {
    // The ends follow the slider when its parents move it.
    const KS_VECTOR2 a = ToWorld(m_startLocal);
    const KS_VECTOR2 b = ToWorld(m_endLocal);
    // A point is inside when its distances to both ends add up to at most 1.05 times the track's
    // length. For a track of 200 the limit is 210, which reaches 5 units past each end and about
    // 32 to either side at the middle.
    return Distance(pointer, a) + Distance(pointer, b) <= kAreaSlack * Distance(a, b);
}

// Sets value and knob from the pointer's distance along the track. With the decrease button at
// -90, inset 30, 1.2 per unit and step 5, a pointer 100 along gives 58.3, floored to 58 and cut to
// 55. The knob stays under the pointer at 10 until a release moves it to 6, the place of 55.
void KC_BASESLIDER::DragKnob() {
    const KS_VECTOR2 dec = m_decTransform.GetPosition();
    // The length per unit is 0 for an empty range and negative when the two insets are longer than
    // the distance between the buttons. Both would spoil the division below.
    if (!(m_perUnitLength > 0.0f)) {
        // No length per unit: the knob stays at the start and the value as it is.
        const KS_VECTOR2 start = TravelStart();
        m_knobTransform.SetPosition(start.x, start.y, 0.0f);
        return;
    }
    const KS_VECTOR2 d = m_pointer - m_decTransform.GetWorld().GetPosition();
    const float t = std::max(0.0f, Dot(d, m_direction));
    KS_VECTOR2 knob = dec + m_direction * t;
    float value = std::floor((t - m_inset) / m_perUnitLength + m_minimum);
    const int32_t step = TruncToInt32(m_step);
    // Values are cut to multiples of the whole-number step, counted from 0 and not from the
    // minimum. A step below 1 skips this and leaves whole units.
    if (step >= 1) value -= std::fmod(value, static_cast<float>(step));
    // Less than one step from a limit, or beyond it, value and knob go to that limit together, so
    // the knob cannot be dragged past its travel.
    if (value > m_maximum - m_step) {
        value = m_maximum;
        knob = TravelEnd();
    } else if (value < m_minimum + m_step) {
        value = m_minimum;
        knob = TravelStart();
    }
    // The value is written directly and not through SetValue, so the value-changed record does not
    // run while dragging. It runs when the knob is let go.
    m_value = value;
    m_knobTransform.SetPosition(knob.x, knob.y, 0.0f);
}

KS_GUI_EVENT* KC_BASESLIDER::OnMouseMove() {
    m_event.code = KS_GUI_NOTHING;
    const bool inArea = IsPointerInArea(m_pointer);
    // OnButtonDown relies on this flag, so a press counts only if the last move was inside the
    // area.
    m_focused = inArea;
    if (!inArea) {
        // Leaving the area lets go of the knob.
        if (m_knobState == kPressed) {
            m_dragging = false;
            m_knobState = kHover;
            // Setting the value to itself moves the knob from the pointer to the value's exact
            // place and runs the record that dragging held back.
            SetValue(m_value);
            m_event.code = KS_GUI_CHANGE;
        }
        return Reported();
    }
    int32_t* states[] = {&m_decState, &m_incState, &m_knobState};
    const KCHitArea* areas[] = {&m_decArea, &m_incArea, &m_knobArea};
    // The loop stops at the first change, so one move reports at most one enter or leave, with the
    // decrease button tested first. Pressed parts match neither branch and stay pressed.
    for (int i = 0; i < 3 && m_event.code == KS_GUI_NOTHING; ++i) {
        const bool inside = areas[i]->Contains(m_pointer.x, m_pointer.y);
        if (*states[i] == kNormal && inside) {
            *states[i] = kHover;
            m_event.code = KS_GUI_ENTER;
        } else if (*states[i] == kHover && !inside) {
            *states[i] = kNormal;
            m_event.code = KS_GUI_LEAVE;
            m_dragging = false;
        }
    }
    if (m_event.code != KS_GUI_NOTHING) return Reported();
    if (m_knobState == kPressed && m_dragging) {
        DragKnob();
        m_event.code = KS_GUI_CHANGE;
    }
    return Reported();
}

KS_GUI_EVENT* KC_BASESLIDER::OnButtonDown() {
    m_event.code = KS_GUI_NOTHING;
    if (m_focused && LeftJustDown()) {
        int32_t* pressed = m_decState == kHover   ? &m_decState
                           : m_incState == kHover ? &m_incState
                           : m_knobState == kHover ? &m_knobState
                                                   : nullptr;
        // Only the first hovered part is pressed, in the order decrease, increase, knob, so
        // overlapping hit circles cannot press two at once.
        if (pressed) {
            *pressed = kPressed;
            m_dragging = true;
            m_event.code = KS_GUI_PRESS;
        }
    }
    InvokePress();
    return Reported();
}

// Ends the press of one part. A button changes the value by one step here without checking that
// the pointer is still on it, unlike Update. SetValue clamps the result: 98 plus a step of 5 gives
// 100 in a range up to 100.
KS_GUI_EVENT* KC_BASESLIDER::OnButtonUp() {
    m_event.code = KS_GUI_NOTHING;
    if (LeftJustUp()) {
        int32_t* released = nullptr;
        if (m_decState == kPressed) {
            released = &m_decState;
            SetValue(m_value - m_step);
        } else if (m_incState == kPressed) {
            released = &m_incState;
            SetValue(m_value + m_step);
        } else if (m_knobState == kPressed) {
            released = &m_knobState;
            SetValue(m_value);
        }
        if (released) {
            *released = kHover;
            m_dragging = false;
            m_event.code = KS_GUI_CHANGE;
        }
    }
    InvokeClick();
    return Reported();
}

// Does the work of the three mouse handlers in one polled pass, at most one part being entered or
// left each time. Outside the area it returns at once and leaves the states as they are.
KS_GUI_EVENT* KC_BASESLIDER::Update() {
    m_event.code = KS_GUI_NOTHING;
    if (!IsPointerInArea(m_pointer)) return nullptr;
    const bool down = LeftJustDown();
    const bool up = LeftJustUp();
    int32_t* states[] = {&m_decState, &m_incState, &m_knobState};
    const KCHitArea* areas[] = {&m_decArea, &m_incArea, &m_knobArea};
    // The decrease button enters only while the others are normal, the
    // increase button only while the knob is.
    const bool mayEnter[] = {m_incState == kNormal && m_knobState == kNormal, m_knobState == kNormal, true};
    // The knob's entry is 0: its release only sets the current value again, which puts the knob in
    // its exact place and runs the record.
    const float steps[] = {-m_step, m_step, 0.0f};
    for (int i = 0; i < 3; ++i) {
        int32_t& state = *states[i];
        const bool inside = areas[i]->Contains(m_pointer.x, m_pointer.y);
        if (m_event.code == KS_GUI_NOTHING && state == kNormal && inside && mayEnter[i]) {
            state = kHover;
            m_event.code = KS_GUI_ENTER;
        } else if (m_event.code == KS_GUI_NOTHING && state == kHover && !inside) {
            state = kNormal;
            m_event.code = KS_GUI_LEAVE;
            m_dragging = false;
        } else if (state == kHover && down) {
            state = kPressed;
            m_dragging = true;
            m_event.code = KS_GUI_PRESS;
            return Reported();
        } else if (state == kPressed && up) {
            // A button counts only when released on it; the knob always ends its drag.
            state = kHover;
            m_dragging = false;
            // A button released off its circle falls through without an event. It is left at
            // hover, and a later pass inside the area turns it back to normal.
            if (inside || i == 2) {
                SetValue(m_value + steps[i]);
                m_event.code = KS_GUI_CHANGE;
                return Reported();
            }
        } else if (i == 2 && state == kPressed && m_dragging) {
            DragKnob();
            m_event.code = KS_GUI_CHANGE;
        }
    }
    return Reported();
}

// --- KC_GUI_SLIDER12 -----------------------------------------------------------

KC_GUI_SLIDER12::KC_GUI_SLIDER12(int32_t id, KS_TEXTURE* texture, const KS_VECTOR2& start, const KS_VECTOR2& end,
                                 float radius, float buttonDistance, float minimum, float maximum, float step,
                                 float value)
    : KC_BASESLIDER(id, start, end, FrameWidthOf(texture, kFrames), radius, buttonDistance, minimum, maximum, step,
                    value),
      m_texture(texture) {
    // The parents are set even without a texture. The slider then has no quads but still handles
    // input, with a frame size of 0.
    for (KS_TRANSFORM& transform : m_pieces.transforms) transform.parent = m_transform;
    if (!texture) return;  // no renderer: nothing to draw
    m_frameWidth = m_frameSize;
    m_frameHeight = static_cast<float>(texture->height);
    // The base constructor already had the real frame width, so travel and angle are final and the
    // pieces can be built once, here.
    BuildPieces(m_pieces, texture, &m_decTransform, &m_incTransform, &m_knobTransform, TravelStart(), TravelEnd(),
                m_direction, TravelLength(), TrackAngle(), m_frameWidth, m_frameHeight, kFrames);
    ShowStates(m_pieces, kFrames, m_decState, m_incState, m_knobState);
}

KC_GUI_SLIDER12::~KC_GUI_SLIDER12() {
    if (!IsRealTexture(m_texture)) return;
    // The texture goes back by its handle, through the application when it
    // has installed the record.
    if (OnReleaseResource)
        KCCallback::Invoke(OnReleaseResource, reinterpret_cast<uintptr_t>(m_texture));
    else if (gResourceRepository)
        gResourceRepository->ReleaseTexture(m_texture);
}

const KS_TRANSFORM& KC_GUI_SLIDER12::GetPieceTransform(int32_t piece) const {
    if (piece == KS_SLIDER_PIECES::kDecrease) return m_decTransform;
    if (piece == KS_SLIDER_PIECES::kIncrease) return m_incTransform;
    if (piece == KS_SLIDER_PIECES::kKnob) return m_knobTransform;
    // The index is clamped, so a number out of range gives the first or last transform and does
    // not read past the array.
    return m_pieces.transforms[size_t(std::max(0, std::min(piece, int32_t(KS_SLIDER_PIECES::kCount) - 1)))];
}

KS_GUI_EVENT* KC_GUI_SLIDER12::Update() {
    KS_GUI_EVENT* event = KC_BASESLIDER::Update();
    // The frames are refreshed even when no event comes back, because a button released off its
    // circle changes state without one.
    ShowStates(m_pieces, kFrames, m_decState, m_incState, m_knobState);
    return event;
}

void KC_GUI_SLIDER12::Draw() {
    if (m_visible) DrawPieces(m_pieces);
}

// --- KC_GUI_SLIDER13 -----------------------------------------------------------

KC_GUI_SLIDER13::KC_GUI_SLIDER13(int32_t id, const std::string& textureName, const KS_VECTOR2& start,
                                 const KS_VECTOR2& end, float radius, float buttonDistance, float minimum,
                                 float maximum, float step, float value)
    : KC_BASESLIDER(id, start, end, 0.0f, radius, buttonDistance, minimum, maximum, step, value),
      m_textureName(textureName) {
    m_type = KS_GUI_TYPE_SLIDER13;
    // The base was built with frame size 0, as the texture is not known yet. Until the first load
    // the buttons sit on the track's ends and the inset is 0.
    for (KS_TRANSFORM& transform : m_pieces.transforms) transform.parent = m_transform;
}

KC_GUI_SLIDER13::~KC_GUI_SLIDER13() = default;

const KS_TRANSFORM& KC_GUI_SLIDER13::GetPieceTransform(int32_t piece) const {
    if (piece == KS_SLIDER_PIECES::kDecrease) return m_decTransform;
    if (piece == KS_SLIDER_PIECES::kIncrease) return m_incTransform;
    if (piece == KS_SLIDER_PIECES::kKnob) return m_knobTransform;
    return m_pieces.transforms[size_t(std::max(0, std::min(piece, int32_t(KS_SLIDER_PIECES::kCount) - 1)))];
}

// Measured in the slider's local space: for a travel starting at -60 and a knob at 6 the fill is
// 66 long.
float KC_GUI_SLIDER13::GetFillLength() const { return (m_knobTransform.GetPosition() - TravelStart()).Length(); }

// This slider takes its input through the mouse handlers below, so polling reports nothing.
KS_GUI_EVENT* KC_GUI_SLIDER13::Update() { return nullptr; }

void KC_GUI_SLIDER13::Draw() {
    if (m_loaded && m_visible) DrawPieces(m_pieces);
}

KS_GUI_EVENT* KC_GUI_SLIDER13::AfterInput(KS_GUI_EVENT* event) {
    if (!event) return nullptr;
    // Dragging moves the knob without SetValue, so the fill has to be brought up to date here.
    UpdateFill();
    ShowStates(m_pieces, kFrames, m_decState, m_incState, m_knobState);
    return event;
}

KS_GUI_EVENT* KC_GUI_SLIDER13::OnMouseMove() { return AfterInput(KC_BASESLIDER::OnMouseMove()); }
KS_GUI_EVENT* KC_GUI_SLIDER13::OnButtonDown() { return AfterInput(KC_BASESLIDER::OnButtonDown()); }

KS_GUI_EVENT* KC_GUI_SLIDER13::OnButtonUp() {
    KS_GUI_EVENT* event = AfterInput(KC_BASESLIDER::OnButtonUp());
    if (event) InvokeClick();
    return event;
}

void KC_GUI_SLIDER13::SetValue(float value) {
    // The value-changed record runs inside this call, so the fill still has its old length while
    // it runs.
    KC_BASESLIDER::SetValue(value);
    UpdateFill();
}

void KC_GUI_SLIDER13::UpdateFill() {
    KS_QUAD* fill = m_pieces.quads[KS_SLIDER_PIECES::kFill].get();
    // The value can be set before the first load, when no quads exist. OnLoadResources calls this
    // again once they do.
    if (!fill) return;
    fill->SetSize(m_frameSize, GetFillLength());
    fill->SetHotSpot(HS_MU, 0.0f, 0.0f);
}

void KC_GUI_SLIDER13::OnLoadResources() {
    if (!gResourceRepository) return;
    // After the first load the pieces are kept, and a later one only hands the new texture to the
    // existing quads. Geometry and value stay as they are.
    if (m_loaded) {
        Acquire(m_texture, m_textureName);
        for (auto& quad : m_pieces.quads)
            if (quad) quad->KC_MESH::SetTexture(m_texture);
        return;
    }
    KS_TEXTURE* texture = gResourceRepository->GetTexture(m_textureName);
    if (!texture) return;  // no renderer: nothing to draw
    m_texture = texture;
    m_loaded = true;
    m_frameHeight = static_cast<float>(texture->height);
    // The geometry again, now that the frame's real size is known.
    SetFrameSize(FrameWidthOf(texture, kFrames));
    // The arguments are read from the geometry just recomputed, so the new frame size has to be
    // set before this call. Setting it also goes through SetValue and runs the value-changed
    // record if there is one.
    BuildPieces(m_pieces, texture, &m_decTransform, &m_incTransform, &m_knobTransform, TravelStart(), TravelEnd(),
                m_direction, TravelLength(), TrackAngle(), m_frameSize, m_frameHeight, kFrames);
    // The fill did not exist when the value was set above and was made with no length, so it gets
    // its length here.
    UpdateFill();
    ShowStates(m_pieces, kFrames, m_decState, m_incState, m_knobState);
}

void KC_GUI_SLIDER13::OnUnloadResources() {
    // The quads take m_texture as GiveBack leaves it, so this must come before the loop. The
    // loaded flag stays set, which sends the next load down the short path.
    GiveBack(m_texture);
    for (auto& quad : m_pieces.quads)
        if (quad) quad->KC_MESH::SetTexture(m_texture);
}

// --- KC_GUI_SIMPLE_SLIDER ------------------------------------------------------

KC_GUI_SIMPLE_SLIDER::KC_GUI_SIMPLE_SLIDER(int32_t id, const std::string& trackTexture,
                                           const std::string& runnerTexture)
    : KC_GUI_OBJECT(id), m_trackTextureName(trackTexture), m_runnerTextureName(runnerTexture) {
    m_trackTransform.parent = m_transform;
    // The runner hangs under the track, so its local position is an offset from the track's
    // centre.
    m_runnerTransform.parent = &m_trackTransform;
}

KC_GUI_SIMPLE_SLIDER::~KC_GUI_SIMPLE_SLIDER() = default;

void KC_GUI_SIMPLE_SLIDER::OnLoadResources() {
    if (!gResourceRepository) return;
    Acquire(m_trackTexture, m_trackTextureName);
    Acquire(m_runnerTexture, m_runnerTextureName);
    if (m_trackQuad && m_runnerQuad) {
        m_trackQuad->KC_MESH::SetTexture(m_trackTexture);
        m_runnerQuad->KC_MESH::SetTexture(m_runnerTexture);
        return;
    }
    // If either texture is missing no quad is made, and a later load tries again from the start.
    if (!m_trackTexture || !m_runnerTexture) return;  // no renderer to make textures
    // The track texture holds the empty and the filled track side by side.
    m_trackSize = KS_VECTOR2(static_cast<float>(m_trackTexture->width) * 0.5f,
                             static_cast<float>(m_trackTexture->height));
    m_trackQuad = std::make_unique<KS_QUAD>(m_trackTexture, &m_trackTransform);
    m_trackQuad->SetSize(m_trackSize);
    m_trackQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_runnerQuad = std::make_unique<KS_QUAD>(m_runnerTexture, &m_runnerTransform);
    m_runnerQuad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    m_runnerSize = KS_VECTOR2(m_runnerQuad->GetWidth(), m_runnerQuad->GetHeight());
    // A runner as wide as the track (or wider) has no travel.
    m_travel = std::max(0.0f, m_trackSize.x - m_runnerSize.x);
    m_runnerArea.Init(KCHitArea::kRectangle, &m_runnerTransform, m_runnerSize.x, m_runnerSize.y);
    // Applies a value given before loading, which was only stored because the travel was not
    // known.
    SetValue(m_value);
}

void KC_GUI_SIMPLE_SLIDER::OnUnloadResources() {
    GiveBack(m_trackTexture);
    GiveBack(m_runnerTexture);
    if (m_trackQuad) m_trackQuad->KC_MESH::SetTexture(m_trackTexture);
    if (m_runnerQuad) m_runnerQuad->KC_MESH::SetTexture(m_runnerTexture);
}

void KC_GUI_SIMPLE_SLIDER::MoveRunnerTo(float x) {
    const float left = m_trackTransform.GetWorld().position.x - m_travel / 2.0f;
    if (std::isnan(x)) x = left;
    x = std::max(left, std::min(x, left + m_travel));
    x = static_cast<float>(TruncToInt32(x));
    // Without travel the runner stays in the middle and the value reads 0.
    m_value = m_travel > 0.0f ? std::max(0.0f, std::min(1.0f, (x - left) / m_travel)) : 0.0f;
    m_runnerTransform.SetPosition(m_value * m_travel - m_travel / 2.0f, 0.0f, 0.0f);
}

void KC_GUI_SIMPLE_SLIDER::SetValue(float fraction) {
    m_value = fraction;
    if (!IsLoaded()) return;
    const float left = m_trackTransform.GetWorld().position.x - m_travel / 2.0f;
    // The runner stops on whole units, so the stored value can differ from the one asked for: with
    // left limit 360 and travel 80, 0.33 becomes 26 / 80 = 0.325.
    MoveRunnerTo(static_cast<float>(TruncToInt32(left + m_travel * fraction)));
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnButtonDown() {
    m_event.code = KS_GUI_NOTHING;
    // Any button takes the runner.
    if (m_runnerArea.Contains(m_pointer.x, m_pointer.y)) {
        m_dragging = true;
        m_event.code = KS_GUI_PRESS;
    }
    return Reported();
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnMouseMove() {
    m_event.code = KS_GUI_NOTHING;
    if (m_dragging) {
        // Only the pointer's x counts. The runner's centre jumps to it, whatever spot of the
        // runner was taken, and the drag goes on outside the runner until a button is released.
        MoveRunnerTo(m_pointer.x);
        m_event.code = KS_GUI_DRAG;
    }
    return Reported();
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnButtonUp() {
    m_event.code = KS_GUI_NOTHING;
    // A click is reported only for a release that ends a drag, wherever the pointer is by then.
    if (m_dragging) {
        m_dragging = false;
        m_event.code = KS_GUI_CLICK;
    }
    return Reported();
}

// Draws one track quad twice, with different sizes and texels, and the runner on top.
void KC_GUI_SIMPLE_SLIDER::Draw() {
    if (!m_visible || !IsLoaded()) return;
    const float width = m_trackSize.x;
    // The empty track at full width ...
    m_trackQuad->SetSize(width, m_trackSize.y);
    m_trackQuad->SetTexelInFrame(0.0f, 0.0f, 0.5f, 1.0f);
    m_trackQuad->DrawWorld();
    // ... then the filled track from its left end up to the runner's centre.
    const float trackX = m_trackTransform.GetWorld().position.x;
    const float runnerX = m_runnerTransform.GetWorld().position.x;
    // The share of the track left of the runner's centre. For a track 100 wide and a runner 10
    // left of its centre, it is 40 / 100 = 0.4, so the filled part is 40 wide and shows texels 0.5
    // to 0.7.
    const float f = width > 0.0f ? (runnerX - (trackX - width / 2.0f)) / width : 0.0f;
    m_trackQuad->SetSize(width * f, m_trackSize.y);
    m_trackQuad->SetTexelInFrame(0.5f, 0.0f, 0.5f + 0.5f * f, 1.0f);
    m_trackQuad->DrawWorld();
    // The quad is shared by both passes, so its full size is put back after the narrower one.
    m_trackQuad->SetSize(width, m_trackSize.y);
    m_runnerQuad->DrawWorld();
}

// --- readers -------------------------------------------------------------------

namespace {

struct KS_SLIDER_KEYS {
    int32_t id;
    KS_VECTOR2 start, end;
    float radius, buttonDistance, minimum, maximum, step, value;
};

// Reads the keys both strip sliders share. ID, START and END have no default here, so callers
// check for them first; the other numbers fall back to the defaults given.
KS_SLIDER_KEYS ReadSliderKeys(const pugi::xml_node& element) {
    KS_SLIDER_KEYS keys;
    keys.id = element.attribute("ID").as_int();
    keys.start.Parse(element.attribute("START").as_string());
    keys.end.Parse(element.attribute("END").as_string());
    keys.radius = element.attribute("RADIUS").as_float(20.0f);
    keys.buttonDistance = element.attribute("BTN_DISTANCE").as_float(1.5f);
    keys.minimum = element.attribute("MIN").as_float(0.0f);
    keys.maximum = element.attribute("MAX").as_float(100.0f);
    keys.step = element.attribute("STEP").as_float(5.0f);
    keys.value = element.attribute("VALUE").as_float(0.0f);
    return keys;
}

// The closing nullptr marks the end of the list, as no count is passed with it.
const char* const kSliderRequired[] = {"ID", "TEXTURE", "START", "END", nullptr};

}  // namespace

KC_GUI_OBJECT* ReadGuiSlider12(const pugi::xml_node& element) {
    if (!HasGuiAttributes(element, kSliderRequired)) return nullptr;
    const KS_SLIDER_KEYS k = ReadSliderKeys(element);
    KS_TEXTURE* texture =
        gResourceRepository ? gResourceRepository->GetTexture(element.attribute("TEXTURE").as_string()) : nullptr;
    // The texture reference taken above goes to the slider, whose destructor gives it back.
    auto* slider = new KC_GUI_SLIDER12(k.id, texture, k.start, k.end, k.radius, k.buttonDistance, k.minimum,
                                       k.maximum, k.step, k.value);
    ReadGuiObjectCommon(slider, element);
    return slider;
}

KC_GUI_OBJECT* ReadGuiSlider13(const pugi::xml_node& element) {
    if (!HasGuiAttributes(element, kSliderRequired)) return nullptr;
    const KS_SLIDER_KEYS k = ReadSliderKeys(element);
    // Only the texture's name is passed on; the texture itself is fetched in OnLoadResources.
    auto* slider = new KC_GUI_SLIDER13(k.id, element.attribute("TEXTURE").as_string(), k.start, k.end, k.radius,
                                       k.buttonDistance, k.minimum, k.maximum, k.step, k.value);
    ReadGuiObjectCommon(slider, element);
    // The record is attached last because it needs the slider's address, and so the starting value
    // set during construction does not run it.
    slider->SetValueChangedCallback(
        ReadGuiScript(element, "VALUE_CHANGED", true, reinterpret_cast<uintptr_t>(slider)));
    return slider;
}

KC_GUI_OBJECT* ReadGuiSimpleSlider(const pugi::xml_node& element) {
    static const char* const kRequired[] = {"ID", "PROGRESS", "RUNNER", nullptr};
    if (!HasGuiAttributes(element, kRequired)) return nullptr;
    auto* slider = new KC_GUI_SIMPLE_SLIDER(element.attribute("ID").as_int(), element.attribute("PROGRESS").as_string(),
                                            element.attribute("RUNNER").as_string());
    ReadGuiObjectCommon(slider, element);
    return slider;
}

}  // namespace KSM
