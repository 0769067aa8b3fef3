// Writes the game's manual page from its own --help, so the page lists exactly the options and keys the
// binary has. The help text is read from the built binary; the template gives the parts --help does not
// (files, environment, exit status) and marks with a line "%HELP%" where the converted help goes.
//
// usage: help_to_man BINARY TEMPLATE OUTPUT
//
// The help's shape: description lines, a "Usage: ..." line, then sections ("Options:", "Subcommands:",
// "Keys in the window:" ...), each a list of entries "  NAME   description" whose description may go on
// over lines indented deeper.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string head;
  std::string text;
};

struct Section {
  std::string title;
  std::vector<Entry> entries;
};

struct Help {
  std::vector<std::string> description;
  std::string usage;
  std::vector<Section> sections;
};

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

std::size_t Indent(const std::string& s) {
  std::size_t n = s.find_first_not_of(' ');
  return n == std::string::npos ? s.size() : n;
}

Help Parse(std::istream& in) {
  Help h;
  std::string line;
  bool seenUsage = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty()) continue;
    if (!seenUsage) {
      if (line.rfind("Usage: ", 0) == 0) {
        h.usage = line.substr(7);
        seenUsage = true;
      } else {
        h.description.push_back(Trim(line));
      }
      continue;
    }
    std::size_t indent = Indent(line);
    if (indent == 0 && line.back() == ':') {
      h.sections.push_back({line.substr(0, line.size() - 1), {}});
      continue;
    }
    if (h.sections.empty()) continue;  // stray text between usage and the first section
    auto& entries = h.sections.back().entries;
    if (indent <= 2 || entries.empty()) {
      std::string body = line.substr(indent);
      std::size_t gap = body.find("  ");
      Entry e;
      e.head = Trim(gap == std::string::npos ? body : body.substr(0, gap));
      if (gap != std::string::npos) e.text = Trim(body.substr(gap));
      entries.push_back(e);
    } else {
      std::string& text = entries.back().text;
      text += (text.empty() ? "" : " ") + Trim(line);
    }
  }
  return h;
}

// Text as roff: backslashes and hyphens escaped, a leading dot or quote neutralised.
std::string Roff(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An entry head: the names in bold ("-h,--help", "check-content", "Ctrl+Q"), an option's value after
// them in italics ("TEXT", "INT:INT in [1 - 100000]"), and a "Needs: X" note moved into the description.
void WriteEntry(std::ostream& out, Entry e) {
  std::size_t needs = e.head.find(" Needs: ");
  if (needs != std::string::npos) {
    e.text += " (needs " + Trim(e.head.substr(needs + 8)) + ")";
    e.head = e.head.substr(0, needs);
  }
  // Only an option has a value after its names; a key such as "F11, Alt+Enter" is bold as a whole.
  std::size_t space = e.head[0] == '-' ? e.head.find(' ') : std::string::npos;
  out << ".TP\n";
  if (space == std::string::npos) out << ".B " << Roff(e.head) << "\n";
  else out << ".BI \"" << Roff(e.head.substr(0, space)) << " \" \"" << Roff(Trim(e.head.substr(space))) << "\"\n";
  out << Roff(e.text) << "\n";
}

void WriteHelp(std::ostream& out, const Help& h) {
  out << ".SH SYNOPSIS\n.B doodlebloom\n" << Roff(h.usage.substr(h.usage.find(' ') + 1)) << "\n";
  out << ".SH DESCRIPTION\n";
  for (const std::string& d : h.description) out << Roff(d) << "\n";
  for (const Section& s : h.sections) {
    out << ".SH " << Upper(Roff(s.title)) << "\n";
    for (const Entry& e : s.entries) WriteEntry(out, e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: help_to_man BINARY TEMPLATE OUTPUT\n");
    return 2;
  }
  std::string cmd = std::string("'") + argv[1] + "' --help";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    std::fprintf(stderr, "help_to_man: cannot run %s\n", argv[1]);
    return 1;
  }
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  if (::pclose(p) != 0) {
    std::fprintf(stderr, "help_to_man: %s --help failed\n", argv[1]);
    return 1;
  }
  std::istringstream helpIn(text);
  Help help = Parse(helpIn);
  if (help.usage.empty() || help.sections.empty()) {
    std::fprintf(stderr, "help_to_man: %s --help has no usage line or no sections\n", argv[1]);
    return 1;
  }

  std::ifstream tin(argv[2]);
  if (!tin) {
    std::fprintf(stderr, "help_to_man: cannot read %s\n", argv[2]);
    return 1;
  }
  std::ostringstream page;
  bool placed = false;
  for (std::string line; std::getline(tin, line);) {
    if (line == "%HELP%") {
      WriteHelp(page, help);
      placed = true;
    } else {
      page << line << "\n";
    }
  }
  if (!placed) {
    std::fprintf(stderr, "help_to_man: %s has no %%HELP%% line\n", argv[2]);
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << page.str();
  if (!out.flush()) {
    std::fprintf(stderr, "help_to_man: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
