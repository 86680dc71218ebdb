#pragma once
// Bookkeeping shared by the link sources and the destination channel: the sources alive in
// this process, and the moment the process starts to exit (after which the event loop and
// other statics may already be gone, so nothing may touch them).
#include <filesystem>
#include <vector>

namespace platform::dde {

class LinkSource;

namespace lifetime {

// Arranges, once, that at End() every source sends its last changes and that at process
// exit every source closes its links and removes its socket before static objects die.
void WatchProcessEnd();
bool ProcessExiting();

void AddSource(LinkSource* source);
void RemoveSource(LinkSource* source);
const std::vector<LinkSource*>& Sources();
// The source of this process listening on path, if any.
LinkSource* LocalSource(const std::filesystem::path& path);

} // namespace lifetime
} // namespace platform::dde
