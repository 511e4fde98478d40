#pragma once
// What the watchers report of a launched command: its process tree's peak
// resident memory, and the launch itself in a process group of its own.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline long peakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

inline pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  int parent = 0;
  std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
  return parent;
}

// The tree's peak: the process and every descendant alive now.
inline long treePeakKib(pid_t root) {
  long total = peakKib(root);
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0 || pid == root) continue;
    for (pid_t p = parentOf(pid); p > 1; p = parentOf(p)) {
      if (p == root) {
        total += peakKib(pid);
        break;
      }
    }
  }
  closedir(proc);
  return total;
}

// Starts the command in a process group of its own, so that it and its
// children can be ended together.
inline pid_t launch(char** command) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(command[0], command);
    _exit(127);
  }
  return child;
}
