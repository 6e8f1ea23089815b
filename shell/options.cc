#include "shell/options.h"

#include <getopt.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "spreadsheet/workbooks/workbook_formats.h"

namespace qingwu {
namespace {

// Starting at 256 keeps these values apart from the letters h, V and C, which getopt_long returns
// through the same int. The default case of the parser relies on the same border.
enum LongOnly {
  kSetPassword = 256, kImport, kReplace, kDryRun, kEncoding, kExport, kKiosk, kIdle,
  kPasswordFile, kGuided
};

// The longest idle limit: a day, which a poll's milliseconds hold easily.
constexpr int kMostIdleSeconds = 24 * 60 * 60;

// A null flag makes getopt_long return the last field. The optional argument of --export is seen
// only in the form --export=FILE; a separate word stays an operand. The row of zeros ends the
// table.
constexpr struct option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"set-password", no_argument, nullptr, kSetPassword},
    {"import", required_argument, nullptr, kImport},
    {"replace", no_argument, nullptr, kReplace},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"encoding", required_argument, nullptr, kEncoding},
    {"export", optional_argument, nullptr, kExport},
    {"kiosk", no_argument, nullptr, kKiosk},
    {"idle", required_argument, nullptr, kIdle},
    {"directory", required_argument, nullptr, 'C'},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"guided", no_argument, nullptr, kGuided},
    {nullptr, 0, nullptr, 0},
};

// A whole number of seconds from 1 to a day, and nothing else.
bool readIdleSeconds(const char* text, int* seconds) {
  const char* end = text + std::strlen(text);
  int value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  // from_chars reports an empty text or an overflow as an error, and stop short of end means
  // trailing characters: 90 passes, 90s does not. The sign in -5 is parsed, and the range test
  // then rejects it.
  if (error != std::errc() || stop != end || value < 1 || value > kMostIdleSeconds) return false;
  *seconds = value;
  return true;
}

// Whether `argument` is read as an option: a long one, or a short one the
// program has.
bool isAnOption(const char* argument) {
  // A lone dash is no option: for --export it means standard output.
  if (argument[0] != '-' || argument[1] == '\0') return false;
  return argument[1] == '-' || argument[1] == 'h' || argument[1] == 'V';
}

// The command line with `--export FILE` written `--export=FILE` where FILE
// starts with - and is no option: getopt_long would read it as options,
// and a file to write is what --export stands before.
std::vector<char*> withExportFilesJoined(int argc, char** argv, std::vector<std::string>* joined) {
  // args keeps pointers into these strings, so the vector must not reallocate while it grows. Each
  // argument adds at most one string, so argc places are enough.
  joined->reserve(static_cast<size_t>(argc));
  std::vector<char*> args;
  for (int at = 0; at < argc; ++at) {
    const std::string_view argument = argv[at];
    // Words after -- are operands by definition and are copied as they stand.
    if (argument == "--") {
      args.insert(args.end(), argv + at, argv + argc);
      break;
    }
    // For example, --export -3.csv becomes --export=-3.csv, while --export - and --export --guided
    // stay two words. Index 0 is the program's name and is not examined.
    if (at > 0 && argument == "--export" && at + 1 < argc && argv[at + 1][0] == '-' &&
        std::string_view(argv[at + 1]) != "-" && !isAnOption(argv[at + 1])) {
      joined->push_back(std::string("--export=") + argv[++at]);
      args.push_back(joined->back().data());
      continue;
    }
    args.push_back(argv[at]);
  }
  // The closing null keeps the shape of a real argv; the caller subtracts it when it counts the
  // arguments again.
  args.push_back(nullptr);
  return args;
}

// Sets the task unless another one was asked for already.
bool pick(Options* options, Options::Task task) {
  // kInteractive doubles as "nothing asked for yet". Repeating the same task is accepted here, so
  // options with a file check for a second one themselves.
  if (options->task != Options::Task::kInteractive && options->task != task) return false;
  options->task = task;
  return true;
}

// The name of --encoding's value: utf-8, gbk or utf-16, in any case, its
// hyphens left out; kGuess for any other.
SpreadsheetText::Encoding encodingNamed(const char* value) {
  std::string name;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c != '-') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  using Encoding = SpreadsheetText::Encoding;
  return name == "utf8" ? Encoding::kUtf8 : name == "gbk" ? Encoding::kGbk
         : name == "utf16" ? Encoding::kUtf16 : Encoding::kGuess;
}

// The tasks an option goes with, one bit each.
using Tasks = unsigned;
constexpr Tasks taskBit(Options::Task task) { return 1u << static_cast<unsigned>(task); }

// Which option goes with which task: one given with any other task is
// refused as no option of that task. Checked in this order.
struct TaskOption {
  const char* name;  // as the refusal names it
  bool (*given)(const Options& options);
  Tasks tasks;
};

using Task = Options::Task;
constexpr TaskOption kTaskOptions[] = {
    {"--replace", [](const Options& o) { return o.replace; }, taskBit(Task::kImport)},
    {"--dry-run", [](const Options& o) { return o.dryRun; }, taskBit(Task::kImport)},
    {"--encoding", [](const Options& o) { return o.encoding != SpreadsheetText::Encoding::kGuess; },
     taskBit(Task::kImport)},
    {"--idle", [](const Options& o) { return o.idleGiven; },
     taskBit(Task::kKiosk) | taskBit(Task::kInteractive)},
    // Only the tasks that ask for or set the teacher's password use its file.
    {"--password-file", [](const Options& o) { return o.passwordFile.has_value(); },
     taskBit(Task::kInteractive) | taskBit(Task::kKiosk) | taskBit(Task::kSetPassword)},
    // The hints are for the login screen's roads, in the kiosk too.
    {"--guided", [](const Options& o) { return o.guided; },
     taskBit(Task::kInteractive) | taskBit(Task::kKiosk)},
};

// What the command line said so far.
struct Parsed {
  Options options;
  bool help = false;
  bool version = false;
  bool exportFileGiven = false;  // as --export=FILE
};

// Takes the option `option` (getopt_long's), typed as `typed`; false, with
// `error` told why, for one that is wrong here.
bool take(int option, const char* typed, Parsed* parsed, OptionError* error) {
  Options& options = parsed->options;
  bool taken = true;
  switch (option) {
    case 'h': parsed->help = true; break;
    case 'V': parsed->version = true; break;
    case kSetPassword: taken = pick(&options, Task::kSetPassword); break;
    case kImport:
      taken = pick(&options, Task::kImport) && options.file.empty();
      options.file = ::optarg;
      break;
    case kReplace: options.replace = true; break;
    case kDryRun: options.dryRun = true; break;
    case kEncoding:
      options.encoding = encodingNamed(::optarg);
      if (options.encoding == SpreadsheetText::Encoding::kGuess) {
        error->argument = std::string("--encoding ") + ::optarg;
        return false;
      }
      break;
    case kExport:
      taken = pick(&options, Task::kExport);
      if (::optarg != nullptr) {
        taken = taken && options.file.empty();
        options.file = ::optarg;
        parsed->exportFileGiven = true;
      }
      break;
    case kKiosk: taken = pick(&options, Task::kKiosk); break;
    case kGuided: options.guided = true; break;
    case kIdle:
      options.idleGiven = true;
      if (!readIdleSeconds(::optarg, &options.idleSeconds)) {
        error->argument = std::string("--idle ") + ::optarg;
        return false;
      }
      break;
    case 'C': options.directories.push_back(::optarg); break;
    case kPasswordFile:
      taken = !options.passwordFile;
      options.passwordFile = ::optarg;
      break;
    case ':':  // an option without its value, such as --import at the end
      error->kind = OptionError::Kind::kNeedsValue;
      error->argument = typed;
      return false;
    default:  // unknown or ambiguous
      taken = false;
      if (::optopt != 0 && ::optopt < 256 && typed[0] == '-' && typed[1] != '-') {
        error->argument = std::string("-") + static_cast<char>(::optopt);
        return false;
      }
      break;
  }
  if (!taken) error->argument = typed;
  return taken;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** typedArgv, OptionError* error) {
  std::vector<std::string> joined;
  std::vector<char*> args = withExportFilesJoined(argc, typedArgv, &joined);
  argc = static_cast<int>(args.size()) - 1;
  char** argv = args.data();
  error->kind = OptionError::Kind::kUnknown;
  Parsed parsed;
  Options& options = parsed.options;
  ::opterr = 0;  // the errors are reported in the program's own words
  ::optind = 1;
  for (int option; (option = ::getopt_long(argc, argv, ":hVC:", kLongOptions, nullptr)) != -1;) {
    if (!take(option, argv[::optind - 1], &parsed, error)) return std::nullopt;
  }
  // Only --export takes an operand: the file to write.
  const int allowed = options.task == Task::kExport && !parsed.exportFileGiven ? 1 : 0;
  if (argc - ::optind > allowed) {
    error->argument = argv[::optind + allowed];
    return std::nullopt;
  }
  if (argc - ::optind == 1) options.file = argv[::optind];
  for (const TaskOption& use : kTaskOptions) {
    if (use.given(options) && (use.tasks & taskBit(options.task)) == 0) {
      error->argument = use.name;
      return std::nullopt;
    }
  }
  if (parsed.help) options.task = Task::kHelp;
  else if (parsed.version) options.task = Task::kVersion;
  return options;
}

void writeUsage(std::ostream& out) {
  out << "用法：qingwu [选项]\n"
         "青梧簿：教师在当前目录的 Student.txt 中管理班级名册，学生在这里查看自己的记录。\n"
         "不带选项时显示登录界面：1 教师登录，2 学生登录，0 退出。\n"
         "\n"
         "选项：\n"
         "  -h, --help             显示本帮助并退出\n"
         "  -V, --version          显示版本并退出\n"
         "  -C, --directory 目录   先进入这个目录，再做别的事（名册在那里）\n"
         "      --set-password     设置教师密码（只保存它的散列值）\n"
         "      --password-file 文件\n"
         "                         教师密码的散列值放在这个文件里，而不在默认的文件里\n"
         "      --import 文件 [--replace] [--dry-run]\n"
         "                         把 " << formatNames("、") << " 工作簿或 CSV、制表符分隔的文本\n"
         "                         （UTF-8、GBK 或 UTF-16；按内容判断，不看文件名）中的\n"
         "                         记录加在名册之后；带 --replace 时取代原有的记录；\n"
         "                         带 --dry-run 时只检查，不写入；--encoding utf-8、gbk\n"
         "                         或 utf-16 说明文件的编码（不给时自动判断）\n"
         "      --export [文件]    把名册写成 CSV（UTF-8）；文件名以 "
      << formatNames("、", true) << " 结尾时写成工作簿\n"
         "                         （只写这两种）；不给文件或给 - 时写到标准输出\n"
         "      --kiosk [--idle 秒数]\n"
         "                         教室终端：键盘不能结束程序，0 要教师密码才退出；\n"
         "                         无人按键 秒数（默认 "
      << Options::kDefaultIdleSeconds << "）后回到登录界面，清屏时连\n"
         "                         回滚的内容一起清除\n"
         "      --idle 秒数        教师的对话占着名册时，无人按键 秒数（默认 "
      << Options::kDefaultHoldingIdleSeconds << "）后就\n"
         "                         结束，放开名册，回到菜单\n"
         "      --guided           给第一次用的教师：每处等待都说按什么键，长表格分页，\n"
         "                         按姓名或学号的一部分查找，输入当场检查，菜单 8 导入\n"
         "                         名单、9 导出名单（也可以设 QINGWU_GUIDED=1）\n"
         "导入和导出不要密码：能在 shell 中改写名册文件的人都能用。\n"
         "\n"
         "文件：\n"
         "  Student.txt            名册，在当前目录\n"
         "  Student.txt~           本次运行第一次改动名册之前的名册；\n"
         "                         mv Student.txt~ Student.txt 可以恢复\n"
         "  ${XDG_CONFIG_HOME:-~/.config}/qingwu/teacher-password\n"
         "                         教师密码的散列值\n"
         "\n"
         "例：qingwu --export 三班.csv    qingwu --import 新生.csv\n";
}

// QINGWU_VERSION must be a string literal, since it is joined to its neighbours at compile time.
void writeVersion(std::ostream& out) { out << "qingwu " QINGWU_VERSION "\n"; }

}  // namespace qingwu
