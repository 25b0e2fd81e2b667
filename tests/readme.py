#!/usr/bin/env python3
"""The README's commands run as written, and its options table is the engine's.

  tests/readme.py BUILD_DIR SOURCE_DIR

- The options table (section "## Options") against the engine's own answer to
  "uci" and to "xboard"/"protover 2", started in an empty directory (the
  built-in defaults): every option with its type, default and range, and no
  row for an option the engine lacks; the options marked "dialog" are the ones
  XBoard's settings dialog gets; "What each option does" explains each option
  once and no other.
- The console game: each line typed after a prompt is typed into the engine
  (with the shipped files of run/), one at a time after its prompt. The
  prompts must follow as the README shows them, no line may be refused, and
  the README's fixed messages ("Opening Book OFF!", the labels of the search
  report) must be printed.
- The UCI session: each line is sent, and the answer it waits for must come.
- "caldrix --help" and "--version" exit 0, and every switch --help lists is
  in the README.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time


def environment(home):
    """A clean environment, with the sanitizers' settings of `make test`."""
    env = {'PATH': os.environ['PATH'], 'HOME': home}
    for name in ('ASAN_OPTIONS', 'UBSAN_OPTIONS'):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


build, source = (os.path.abspath(a) for a in sys.argv[1:3])
prog = os.path.join(build, 'caldrix')
readme = open(os.path.join(source, 'README.md'), encoding='utf-8').read()
failures = []


def fail(message):
    failures.append(message)
    print('FAIL: ' + message)


def section(title):
    """The README text from the heading line TITLE to the next heading of its level."""
    start = readme.index('\n' + title + '\n')
    level = title.split(' ')[0]
    end = readme.find('\n' + level + ' ', start + 1)
    return readme[start:end if end >= 0 else len(readme)]


def block_after(marker):
    """The lines of the fenced block that follows the HTML comment MARKER."""
    at = readme.index(marker)
    start = readme.index('```\n', at) + 4
    return readme[start:readme.index('```', start)].rstrip('\n').split('\n')


class Engine:
    """The program in a directory, read as it writes."""

    def __init__(self, cwd, args=()):
        self.p = subprocess.Popen([prog, *args], cwd=cwd, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  env=environment(cwd))
        self.raw, self.out, self.pos = b'', '', 0

    def send(self, line):
        self.p.stdin.write((line + '\n').encode())
        self.p.stdin.flush()

    def until(self, pattern, timeout=30):
        """Reads until PATTERN matches after what earlier calls matched; the text
        from there to the end of the match, or None."""
        deadline = time.monotonic() + timeout
        while True:
            m = re.compile(pattern).search(self.out, self.pos)
            if m:
                text, self.pos = self.out[self.pos:m.end()], m.end()
                return text
            left = deadline - time.monotonic()
            ready = select.select([self.p.stdout], [], [], max(left, 0))[0] if left > 0 else []
            chunk = os.read(self.p.stdout.fileno(), 65536) if ready else b''
            if not chunk:
                return None
            self.raw += chunk
            self.out = self.raw.decode(errors='replace')

    def close(self):
        try:
            self.p.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.raw += self.p.stdout.read()
        self.out = self.raw.decode(errors='replace')
        return self.p.returncode


def run(args, cwd, text=''):
    r = subprocess.run([prog, *args], cwd=cwd, input=text.encode(), capture_output=True,
                       timeout=60, env=environment(cwd))
    return r.returncode, r.stdout.decode(errors='replace')


def check_options(empty):
    rows = {}
    for line in section('## Options').split('\n'):
        m = re.match(r'\| `([^`]+)` \| (\w+) \|([^|]*)\|([^|]*)\|([^|]*)\|', line)
        if m:
            name, kind, default, span, xboard = (g.strip() for g in m.groups())
            if name in rows:
                fail(f'options table: {name} twice')
            rows[name] = (kind, default.strip('`'), span, xboard)
    if not rows:
        fail('options table: no rows found under "## Options"')
        return
    status, out = run([], empty, 'uci\nquit\n')
    engine = {}
    for line in out.split('\n'):
        m = re.match(r'option name (.+?) type (\w+)(?: default (.*?))?(?: min (-?\d+) max (-?\d+))?$',
                     line)
        if m:
            name, kind, default, lo, hi = m.groups()
            engine[name] = (kind, default or '', f'{lo} to {hi}' if lo is not None else '')
    if not engine:
        fail('the engine listed no options: ' + out[-300:])
    # The engine's most: twice the CPUs this process may use, as its own set.
    threads = 2 * len(os.sched_getaffinity(0))
    for name, (kind, default, span) in engine.items():
        if name not in rows:
            fail(f'options table: no row for the engine\'s option {name}')
            continue
        rkind, rdefault, rspan, _ = rows[name]
        if rspan == '1 to twice the CPUs it may use':
            rspan = f'1 to {threads}'
        if (rkind, rdefault, rspan) != (kind, default, span):
            fail(f'options table: {name} is {rkind} / {rdefault} / {rspan} in the README, '
                 f'{kind} / {default} / {span} in the engine')
    for name in rows:
        if name not in engine:
            fail(f'options table: {name} is no option of the engine')
    # Each option is explained once for the user, and only the engine's options.
    explained = re.findall(r'(?m)^- \*\*`([^`]+)`\*\*: ', section('### What each option does'))
    for name in engine:
        if explained.count(name) != 1:
            fail(f'"What each option does" explains {name} {explained.count(name)} times')
    for name in sorted(set(explained) - set(engine)):
        fail(f'"What each option does" explains {name}, no option of the engine')
    status, out = run([], empty, 'xboard\nprotover 2\nquit\n')
    dialog = set(re.findall(r'feature option="(.+?) -\w+', out))
    marked = {name for name, row in rows.items() if row[3] == 'dialog'}
    if dialog != marked:
        fail(f'options table: XBoard\'s dialog gets {sorted(dialog)}, '
             f'the README marks {sorted(marked)}')


PROMPT = r'\[\d+\][WB][+#]? > '


def check_console(work):
    lines = block_after('<!-- tests/readme.py runs the lines typed in this block -->')
    typed, expected_prompts, fixed = [], [], []
    for line in lines:
        m = re.match(r'(' + PROMPT + r')(.*)$', line)
        if m:
            expected_prompts.append(m.group(1))
            typed.append(m.group(2))
        elif line.strip() and line != '...' and not re.search(r'[a-h][1-8][a-h][1-8]|^\s*\d', line):
            # A message or a report's label: the part before a number's "=" or ":".
            cut = re.search(r'[=:]', line)
            fixed.append(line[:cut.end()] if cut and re.search(r'\d', line) else line)
    if not typed:
        fail('console block: no typed lines')
        return
    eng = Engine(work)
    text = eng.until(PROMPT + r'$')
    current = re.findall(PROMPT + r'$', text)[-1] if text else 'none'
    prompts = []
    for line in typed:
        prompts.append(current)
        eng.send(line)
        if line.lower() == 'quit':
            break
        text = eng.until(PROMPT + r'$')
        if text is None:
            fail(f'console: no prompt after "{line}"')
            break
        if re.search(r'Illegal|Unknown|Error|not understood', text, re.I):
            fail(f'console: "{line}" refused: {text.strip()[:200]}')
        current = re.findall(PROMPT + r'$', text)[-1]
    status = eng.close()
    if status != 0:
        fail(f'console: exit status {status}')
    if prompts != expected_prompts:
        fail(f'console: prompts {prompts}, the README shows {expected_prompts}')
    for message in fixed:
        if message not in eng.out:
            fail(f'console: the README shows "{message}", the engine did not print it')


def check_uci(work):
    answers = {'uci': r'(?m)^uciok$', 'isready': r'(?m)^readyok$', 'go': r'(?m)^bestmove \S+',
               'setoption': r'(?m)^info string (?!settings: ).*$'}
    eng = Engine(work)
    for line in block_after('<!-- tests/readme.py sends these lines and waits for each answer -->'):
        eng.send(line)
        word = line.split()[0]
        if word in answers and eng.until(answers[word]) is None:
            fail(f'UCI: no answer to "{line}": {eng.out[-300:]}')
    status = eng.close()
    if status != 0:
        fail(f'UCI: exit status {status}')
    for said in ('id name Caldrix', 'info string settings: ', 'info string Hash set to 64 MB', 'info depth 8 '):
        if said not in eng.out:
            fail(f'UCI: the README says the engine answers "{said}", it did not')
    # After uciok the engine says which settings it loaded; any other
    # info string is a refusal.
    session = re.sub(r'(?m)^info string (settings: .*|Hash set to 64 MB)$', '', eng.out.split('uciok', 1)[1])
    if 'info string' in session:
        fail('UCI: a line of the session was refused: ' + eng.out.split('uciok', 1)[1][:300])


def check_switches(empty):
    for flag in ('--help', '--version'):
        if f'caldrix {flag}' not in readme:
            fail(f'the README no longer shows "caldrix {flag}"')
    status, out = run(['--version'], empty)
    if status != 0 or not out.startswith('Caldrix '):
        fail(f'--version: status {status}, {out[:100]}')
    status, out = run(['--help'], empty)
    if status != 0:
        fail(f'--help: status {status}')
    switches = re.findall(r'^(\S+?)(?:<num>|=<\w+>)?\s+- ', out, re.M)
    if len(switches) < 10:
        fail('--help: the switch lines were not found: ' + out[:300])
    table = section('### Environment and command line')
    for switch in switches:
        for word in switch.split(','):
            if f'`{word.strip()}' not in table:
                fail(f'--help lists {word.strip()}, the README\'s switches do not')


with tempfile.TemporaryDirectory() as tmp:
    empty = os.path.join(tmp, 'empty')
    work = os.path.join(tmp, 'run')
    os.mkdir(empty)
    os.mkdir(work)
    for name in os.listdir(os.path.join(source, 'run')):
        if name.endswith(('.cfg', '.per', '.wts')):
            shutil.copy(os.path.join(source, 'run', name), work)
    shutil.copy(os.path.join(build, 'share', 'Caldrix.dat'), work)
    check_options(empty)
    check_switches(empty)
    check_uci(work)
    check_console(work)

if failures:
    sys.exit(1)
print('ok')
