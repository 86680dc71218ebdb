#pragma once
// The destination side of the link channel, installed as the text boxes' link backend.
//
// A text box whose LinkMode becomes 1 (automatic) with LinkTopic "application|topic" and a
// LinkItem links that item of the source: it fails with platform::Failure 282 when no
// source of that name runs, receives the item's text at once and again on every change
// (TextBox::LinkReceived), can poke its own text into the item (TextBox::LinkPoke), and
// sees the link close when the source ends (TextBox::LinkClosed). Everything runs on the
// event loop's thread: each open link reads its socket from a poller of the loop.
namespace platform::dde {

// Installs the channel as the backend of TextBox links (once; later calls do nothing).
void InstallLinkChannel();

} // namespace platform::dde
