#pragma once
// The local file paths named by a text/uri-list, the form in which X clients hand over dragged
// files: one URI a line, '#' lines are comments. Only file: URIs without a host, with
// "localhost" or with this machine's host name count; the rest is skipped. Paths come back
// percent-decoded, as the file system's bytes.
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> LocalPathsFromUriList(std::string_view text, std::string_view hostName);
// One file: URI as above; false for anything else (other schemes and hosts, bad escapes, a
// decoded NUL byte, a path that is not absolute).
bool LocalPathFromFileUri(std::string_view uri, std::string_view hostName, std::string* path);
