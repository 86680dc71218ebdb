#pragma once
// The destination side of the link channel, installed as the text boxes' link backend.
//
// A text box whose LinkMode becomes 1 (automatic) with LinkTopic "application|topic" and a
// LinkItem links that item of the source: it fails with platform::Failure 282 when no
// source of that name runs, receives the item's text as soon as the source answers and again
// on every change (TextBox::LinkReceived), can poke its own text into the item
// (TextBox::LinkPoke), and sees the link close when the source ends (TextBox::LinkClosed).
// Opening never waits for the source: the request is sent and the answer read by a poller of
// the loop, so a source that takes the connection but does not answer cannot stall the loop.
// Such a source is waited for as long as it holds its name, however slowly it answers (a
// loaded machine); it is given up (TextBox::LinkFailed) when it ends or when another source
// has taken its name over, and the box may try again. A source in this process is served at
// once, so its text is there when the link mode is set.
//
// After a failed try a box can ask to be woken when a source may have started
// (TextBox::WakeWhenLinkSourceMayStart): the link folder is watched through the loop, so a
// box that waits for a source costs nothing while none starts.
// Everything runs on the event loop's thread.
namespace platform::dde {

// How often (loop-clock ms) an unanswered link request looks whether its source still holds
// its name.
inline constexpr int kSourceCheckMs = 1000;

// Installs the channel as the backend of TextBox links (once; later calls do nothing).
void InstallLinkChannel();

} // namespace platform::dde
