/*
 * Runs outside programs for tests and counts matching pixels in images. runProgram starts a
 * program directly through QProcess with an adjusted environment, while makeSamplePrefix and
 * runCommand pass a command line to the shell. The functions keep no state between calls.
 */
#include "testing/programs.h"

#include <sys/wait.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testing_support {

bool makeSamplePrefix(const TempPrefix& prefix) {
  const std::string command = std::string("bash '") + KEL_SAMPLE_PREFIX_SCRIPT + "' '" +
                              prefix.root().string() + "' >/dev/null";
  return std::system(command.c_str()) == 0;
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const TempPrefix& prefix, const std::map<std::string, std::string>& environment,
               int timeoutMs, std::string* errors, std::string* output) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KEL_PREFIX", QString::fromStdString(prefix.root().string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // An inherited value must not reach the program. The caller's variables are inserted afterwards,
  // so they can set it again or override the two above.
  env.remove("KEL_TEMP");
  for (const auto& [name, value] : environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process.setProcessEnvironment(env);
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.start(QString::fromStdString(program), args);
  // Also false when the program could not be started, so that too is recorded as a test failure
  // and returns -1.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program << " did not end";
    return -1;
  }
  if (errors) *errors = process.readAllStandardError().toStdString();
  if (output) *output = process.readAllStandardOutput().toStdString();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int pixelsNear(const QImage& image, QColor colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // All three channels must match and alpha is ignored: with tolerance 24, a red of 100
      // accepts 76 to 124.
      if (std::abs(p.red() - colour.red()) <= tolerance &&
          std::abs(p.green() - colour.green()) <= tolerance &&
          std::abs(p.blue() - colour.blue()) <= tolerance)
        ++n;
    }
  return n;
}

CommandRun runCommand(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start: " + command};
  CommandRun run;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // pclose gives a wait status, not an exit code: exit 3 arrives as 768, from which WEXITSTATUS
  // takes 3.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace testing_support
