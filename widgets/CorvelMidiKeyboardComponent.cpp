/*
 * Shows a piano keyboard that plays notes from the mouse, touches and computer keys, and lights up
 * the notes that are sounding. Input does not change the drawing directly: it starts and ends
 * notes in the shared MidiKeyboardState, and the keys are painted from that state. refresh()
 * compares the state with what was last drawn and repaints the keys that differ. Notes held by
 * pointers and by computer keys are tracked separately, so that each is ended by the input that
 * began it, or when the channel changes.
 */
#include "widgets/CorvelMidiKeyboardComponent.h"

#include "widgets/CorvelLookAndFeel.h"

namespace corvel
{

namespace
{
// Size of the two per-pointer arrays; a mouse or touch source with a higher index is ignored.
constexpr int mouseSources = 32;
constexpr juce::uint32 upDownBackgroundColour = 0xd9555555;
constexpr juce::uint32 upDownArrowColour = 0xffffffff;
constexpr float maximumLabelHeight = 12.0f;
constexpr float keyCorner = 4.0f, pressedBlackKeyCorner = 3.0f;
// Distance of the curve's control points from the corner, as a share of the radius. A quarter
// circle needs about 0.448, so this is nearly round; a radius of 4 puts them 1.8 from the corner.
constexpr float cornerControl = 0.45f;

// A key: square top corners, rounded bottom ones.
juce::Path keyShape (float x0, float x1, float y0, float y1, float rx, float ry)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y0);
    p.lineTo (x1, y1 - ry);
    p.cubicTo (x1, y1 - cornerControl * ry, x1 - cornerControl * rx, y1, x1 - rx, y1);
    p.lineTo (x0 + rx, y1);
    p.cubicTo (x0 + cornerControl * rx, y1, x0, y1 - cornerControl * ry, x0, y1 - ry);
    p.closeSubPath();
    return p;
}

// Skips the fill when nothing of the area is due for repainting.
void fillIfClipNotEmpty (juce::Graphics& g, const juce::Path& p)
{
    if (! g.getClipBounds().isEmpty())
        g.fillPath (p);
}
} // namespace

// The keyboard state is held by reference and must outlive this component, whose destructor still
// uses it.
CorvelMidiKeyboardComponent::CorvelMidiKeyboardComponent (juce::MidiKeyboardState& keyboardState)
    : juce::KeyboardComponentBase (horizontalKeyboard), state (keyboardState)
{
    state.addListener (this);

    int note = 0;
    // The 17 characters follow the piano layout from C up to the E of the next octave: a is offset
    // 0, w is 1, k is 12 and the semicolon 16. With a base octave of 5 they play notes 60 to 76.
    for (const char* c = "awsedftgyhujkolp;"; *c != 0; ++c)
        setKeyPressForNote ({ *c, 0, 0 }, note++);

    // One slot for each pointer, with -1 for no note. The slots must exist before the first mouse
    // event reads them.
    mouseOverNotes.insertMultiple (0, -1, mouseSources);
    mouseDownNotes.insertMultiple (0, -1, mouseSources);

    setColour (keyDownOverlayColourId, juce::Colour (pressedKeyColour));
    setColour (upDownButtonBackgroundColourId, juce::Colour (upDownBackgroundColour));
    setColour (upDownButtonArrowColourId, juce::Colour (upDownArrowColour));
    colourChanged();

    setWantsKeyboardFocus (true);
    // The line lies over the top row of pixels; without this it would swallow clicks meant for the
    // keys there.
    blackLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (blackLine);
    startTimer (refreshIntervalMs);
}

CorvelMidiKeyboardComponent::~CorvelMidiKeyboardComponent()
{
    // The timer and the listener are removed first, so neither can call into an object that is
    // being destroyed.
    stopTimer();
    state.removeListener (this);
}

//==============================================================================
void CorvelMidiKeyboardComponent::setMidiChannel (int channel)
{
    // Out-of-range channels are clamped: 0 becomes 1 and 20 becomes 16. Setting the current
    // channel again leaves held notes sounding.
    const auto newChannel = juce::jlimit (1, 16, channel);
    if (newChannel == midiChannel)
        return;
    // Notes started on the old channel must end there.
    for (int i = 128; --i >= 0;)
        if (keysPressed[i])
            state.noteOff (midiChannel, i, 0.0f);
    // A computer key that is still held counts as newly pressed at the next key change, and then
    // starts its note on the new channel.
    keysPressed.clear();
    for (int i = 0; i < mouseDownNotes.size(); ++i)
    {
        // A note sits in at most one slot, as updateNoteUnderMouse does not record a second
        // pointer on it, so it is ended once here.
        if (mouseDownNotes[i] >= 0)
            state.noteOff (midiChannel, mouseDownNotes[i], 0.0f);
        mouseDownNotes.set (i, -1);
        mouseOverNotes.set (i, -1);
    }
    // Changed last, because the note-offs above have to go out on the old channel.
    midiChannel = newChannel;
}

void CorvelMidiKeyboardComponent::setMidiChannelsToDisplay (int channelMask)
{
    midiInChannelMask = channelMask;
    // Another mask can change which keys look pressed without any note changing, so the next
    // refresh is made to scan them.
    noPendingUpdates.store (false);
}

void CorvelMidiKeyboardComponent::setVelocity (float newVelocity, bool useMousePosition)
{
    velocity = newVelocity;
    useMousePositionForVelocity = useMousePosition;
}

void CorvelMidiKeyboardComponent::setKeyPressBaseOctave (int octave)
{
    // At octave 10 the notes start at 120, so offsets above 7 pass the top MIDI note 127 and are
    // skipped where keys are read.
    keyMappingOctave = juce::jlimit (0, 10, octave);
}

// Gives an offset one key, replacing the earlier one. The two arrays run in parallel and must be
// changed together; the loop counts down so that removing an entry does not skip the next.
void CorvelMidiKeyboardComponent::setKeyPressForNote (const juce::KeyPress& key, int noteOffsetFromC)
{
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes[i] == noteOffsetFromC)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
    keyPressNotes.add (noteOffsetFromC);
    keyPresses.add (key);
}

void CorvelMidiKeyboardComponent::clearKeyMappings()
{
    // Notes are ended before the mappings go, since without a mapping no key release could end
    // them. Notes held by the mouse keep sounding.
    for (int i = 128; --i >= 0;)
        if (keysPressed[i])
            state.noteOff (midiChannel, i, 0.0f);
    keysPressed.clear();
    keyPresses.clear();
    keyPressNotes.clear();
}

void CorvelMidiKeyboardComponent::setKeyDownQuery (std::function<bool (const juce::KeyPress&)> query)
{
    // An empty function brings back the framework's own key test.
    keyDownQuery = std::move (query);
}

bool CorvelMidiKeyboardComponent::isComputerKeyDown (const juce::KeyPress& key) const
{
    return keyDownQuery != nullptr ? keyDownQuery (key) : key.isCurrentlyDown();
}

//==============================================================================
float CorvelMidiKeyboardComponent::labelFontHeightForKeyWidth (float keyWidth) noexcept
{
    // A key 10 wide gives 9, and one 20 wide would give 18 but stops at 12.
    return juce::jmin (0.9f * keyWidth, maximumLabelHeight);
}

juce::String CorvelMidiKeyboardComponent::getWhiteNoteText (int midiNoteNumber) const
{
    // Only the Cs are labelled. Note 60 reads C3 when the octave set for middle C is 3; note 61
    // gives an empty text.
    if (midiNoteNumber % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, getOctaveForMiddleC());
    return {};
}

void CorvelMidiKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float>)
{
    // This colour shows in the gaps between the keys, which are drawn slightly smaller than their
    // areas.
    g.fillAll (juce::Colour (backgroundColour));
}

void CorvelMidiKeyboardComponent::drawWhiteKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The pressed look covers notes on any channel in the mask, not just those played here.
    drawWhiteNote (note, g, area, state.isNoteOnForChannels (midiInChannelMask, note), mouseOverNotes.contains (note),
                   findColour (keySeparatorLineColourId), findColour (textLabelColourId));
}

void CorvelMidiKeyboardComponent::drawBlackKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (note, g, area, state.isNoteOnForChannels (midiInChannelMask, note), mouseOverNotes.contains (note),
                   findColour (blackNoteColourId));
}

void CorvelMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                                 bool, juce::Colour, juce::Colour textColour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (isDown ? pressedKeyColour : whiteKeyColour));
    // An inset of 1 on each side leaves a gap of 2 between neighbouring white keys. The corner
    // radius is limited to half the drawn size: a key 20 wide gets 4, one 8 wide gets 3.
    fillIfClipNotEmpty (g, keyShape (x + 1.0f, x + w - 1.0f, y + 1.0f, y + h - 1.0f,
                                     juce::jmin ((w - 2.0f) / 2.0f, keyCorner), juce::jmin ((h - 2.0f) / 2.0f, keyCorner)));

    const auto text = getWhiteNoteText (note);
    if (text.isEmpty())
        return;
    g.setColour (textColour);
    // The size comes from the keyboard's key width and not from this area, so all labels match.
    g.setFont (CorvelLookAndFeel::makeFont (labelFontHeightForKeyWidth (getKeyWidth())));
    g.drawText (text, juce::Rectangle<float> (x + 1.0f, y, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 2.0f)),
                juce::Justification::centredBottom, false);
}

void CorvelMidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                                 juce::Colour noteFillColour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (noteFillColour);
    fillIfClipNotEmpty (g, keyShape (x, x + w, y + 1.0f, y + h + 1.0f, juce::jmin (w / 2.0f, keyCorner),
                                     juce::jmin (h / 2.0f, keyCorner)));
    if (! isDown)
        return;
    // The pressed colour goes over the key's own fill, 2 in from the sides and the bottom, so a
    // rim of the normal colour remains.
    g.setColour (juce::Colour (pressedKeyColour));
    fillIfClipNotEmpty (g, keyShape (x + 2.0f, x + w - 2.0f, y + 1.0f, y + h - 1.0f,
                                     juce::jmin ((w - 4.0f) / 2.0f, pressedBlackKeyCorner),
                                     juce::jmin ((h - 2.0f) / 2.0f, pressedBlackKeyCorner)));
}

void CorvelMidiKeyboardComponent::drawUpDownButton (juce::Graphics& g, int width, int height, bool isMouseOver,
                                                    bool isButtonPressed, bool movesOctavesUp)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    juce::Path body;
    body.addRoundedRectangle (1.0f, 0.0f, w, h - 1.0f, keyCorner, keyCorner,
                              movesOctavesUp, ! movesOctavesUp, true, true);
    g.setColour (findColour (upDownButtonBackgroundColourId));
    fillIfClipNotEmpty (g, body);

    // The angle is a fraction of a full turn, clockwise, for a triangle that points right. On a
    // horizontal keyboard the upward button keeps 0 and points right, and the other turns by 0.5
    // to point left.
    float angle = 0.0f;
    switch (getOrientation())
    {
        case horizontalKeyboard:          angle = movesOctavesUp ? 0.0f : 0.5f; break;
        case verticalKeyboardFacingLeft:  angle = movesOctavesUp ? 0.25f : 0.75f; break;
        case verticalKeyboardFacingRight: angle = movesOctavesUp ? 0.75f : 0.25f; break;
        default: break;
    }
    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * angle, 0.5f, 0.5f));

    // The arrow is at 40 % when idle, 60 % under the mouse and full when pressed.
    const auto alpha = isButtonPressed ? 255 : (isMouseOver ? 153 : 102);
    g.setColour (findColour (upDownButtonArrowColourId).withAlpha (static_cast<juce::uint8> (alpha)));
    const juce::Rectangle<float> fit (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    // A button 2 or less in width or height leaves no area to scale the arrow into.
    if (! fit.isEmpty() && ! g.getClipBounds().isEmpty())
        g.fillPath (arrow, arrow.getTransformToScaleToFit (fit, true));
}

void CorvelMidiKeyboardComponent::resized()
{
    blackLine.setBounds (0, 0, getWidth(), 1);
    juce::KeyboardComponentBase::resized();
}

void CorvelMidiKeyboardComponent::colourChanged()
{
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaint();
}

//==============================================================================
void CorvelMidiKeyboardComponent::repaintNote (int note)
{
    // The range test also drops -1, so callers can pass a hover note without checking that there
    // is one.
    if (getRangeStart() <= note && note <= getRangeEnd())
        repaint (getRectangleForKey (note).getSmallestIntegerContainer());
}

void CorvelMidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    // Converts the position into this component's coordinates, as an event may be relative to
    // another component.
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, isDown, e.source.getIndex());
}

void CorvelMidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex)
{
    if (! juce::isPositiveAndBelow (sourceIndex, mouseSources))
        return;

    const auto noteInfo = getNoteAndVelocityAtPosition (position);
    const auto newNote = noteInfo.note;
    const auto oldNote = mouseOverNotes[sourceIndex];
    const auto oldNoteDown = mouseDownNotes[sourceIndex];
    // With position in use, the strike point scales the set velocity: 0.5 from the position and
    // 0.8 set give 0.4.
    const auto eventVelocity = useMousePositionForVelocity ? noteInfo.velocity * velocity : velocity;

    if (oldNote != newNote)
    {
        repaintNote (oldNote);
        repaintNote (newNote);
        mouseOverNotes.set (sourceIndex, newNote);
    }

    if (isDown)
    {
        // Moving within the held key does not strike it again.
        if (newNote == oldNoteDown)
            return;
        if (oldNoteDown >= 0)
        {
            // The slot is cleared before the search, which would otherwise find this pointer's own
            // entry and leave the note on. In a slide from 60 to 62, note 60 ends before 62
            // starts.
            mouseDownNotes.set (sourceIndex, -1);
            if (! mouseDownNotes.contains (oldNoteDown))
                state.noteOff (midiChannel, oldNoteDown, eventVelocity);
        }
        // A second pointer on a note already held neither strikes it again nor takes it over; the
        // note ends with the first pointer.
        if (newNote >= 0 && ! mouseDownNotes.contains (newNote))
        {
            state.noteOn (midiChannel, newNote, eventVelocity);
            mouseDownNotes.set (sourceIndex, newNote);
        }
    }
    else if (oldNoteDown >= 0)
    {
        // Reached when a pointer that held a note is no longer down.
        mouseDownNotes.set (sourceIndex, -1);
        if (! mouseDownNotes.contains (oldNoteDown))
            state.noteOff (midiChannel, oldNoteDown, eventVelocity);
    }
}

void CorvelMidiKeyboardComponent::mouseMove (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }
void CorvelMidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }
void CorvelMidiKeyboardComponent::mouseExit (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }
void CorvelMidiKeyboardComponent::mouseUp (const juce::MouseEvent& e) { updateNoteUnderMouse (e, false); }

void CorvelMidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    if (getNoteAndVelocityAtPosition (e.position).note >= 0)
        updateNoteUnderMouse (e, true);
}

void CorvelMidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Positions off the keys are ignored while dragging, so the last note sounds on until the
    // pointer reaches another key or is released.
    if (getNoteAndVelocityAtPosition (e.position).note >= 0)
        updateNoteUnderMouse (e, true);
}

// Checks all mapped keys, since the callback does not say which one changed. Returns true only if
// a note began or ended, leaving other keys to the rest of the interface.
bool CorvelMidiKeyboardComponent::keyStateChanged (bool)
{
    bool used = false;
    for (int i = keyPresses.size(); --i >= 0;)
    {
        const auto note = 12 * keyMappingOctave + keyPressNotes[i];
        if (! juce::isPositiveAndBelow (note, 128))
            continue;
        if (isComputerKeyDown (keyPresses.getReference (i)))
        {
            // The bit marks a note as already started, so repeated calls while a key is held do
            // not strike it again.
            if (! keysPressed[note])
            {
                keysPressed.setBit (note);
                state.noteOn (midiChannel, note, velocity);
                used = true;
            }
        }
        else if (keysPressed[note])
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            used = true;
        }
    }
    return used;
}

bool CorvelMidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    // Claims mapped keys so that they are not passed on; the notes themselves are handled in
    // keyStateChanged.
    return keyPresses.contains (key);
}

// Ends notes whose key is up although keyStateChanged has not dealt with the release, as when the
// focus moved away while the key was held. It does not start notes.
void CorvelMidiKeyboardComponent::releaseComputerKeysNoLongerHeld()
{
    if (keysPressed.isZero())
        return;
    for (int i = keyPresses.size(); --i >= 0;)
    {
        const auto note = 12 * keyMappingOctave + keyPressNotes[i];
        if (juce::isPositiveAndBelow (note, 128) && keysPressed[note] && ! isComputerKeyDown (keyPresses.getReference (i)))
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
        }
    }
}

void CorvelMidiKeyboardComponent::refresh()
{
    // Runs before the early return, because a released key has to be noticed even when nothing is
    // waiting to be drawn.
    releaseComputerKeysNoLongerHeld();

    // The flag is set before the scan and not after it. A change that clears it while the scan is
    // running is then picked up by the next call instead of being lost.
    if (noPendingUpdates.exchange (true))
        return;
    for (auto note = getRangeStart(); note <= getRangeEnd(); ++note)
    {
        const auto isOn = state.isNoteOnForChannels (midiInChannelMask, note);
        // Repainting only the keys that differ from their last drawn state keeps a busy stream of
        // notes from redrawing the whole keyboard.
        if (keysCurrentlyDrawnDown[note] != isOn)
        {
            keysCurrentlyDrawnDown.setBit (note, isOn);
            repaintNote (note);
        }
    }
}

} // namespace corvel
