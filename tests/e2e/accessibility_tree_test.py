"""The window as a screen reader sees it, through the real AT-SPI tree. A private session bus,
the accessibility bus (at-spi-bus-launcher, at-spi2-registryd) and a private X server are started here;
the program, copied into a temporary folder so that its settings file is written there, runs on them with
Qt's AT-SPI bridge always on. Read with python3-gi's Atspi (Debian: at-spi2-core, gir1.2-atspi-2.0,
python3-gi, dbus): the names, roles, states and values of a table of controls, one name per control
shown, the Tab cycle (at most 35 stops) and the arrow keys in the CTCSS grid, pressed with xdotool, and the
controls of the sub-tone and CW identification panels, opened by their shortcuts. Every
process started here is ended here."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
PROGRAM = sys.argv[1]
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems) if problems else ''))
    if problems:
        FAILURES.append(name)


def start_display():
    read, write = os.pipe()
    process = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-nolisten', 'tcp', '-screen', '0', '1024x768x24'],
                               pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return process, ':' + f.readline().strip()


def start_session_bus():
    process = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'], stdout=subprocess.PIPE,
                               text=True)
    return process, process.stdout.readline().strip()


def main():
    started = []
    work = tempfile.mkdtemp(prefix='pelmora-a11y-')
    try:
        display, display_name = start_display()
        started.append(display)
        bus, address = start_session_bus()
        started.append(bus)
        env = dict(os.environ, DISPLAY=display_name, DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=work,
                   HOME=work, XDG_CONFIG_HOME=os.path.join(work, 'config'), NO_AT_BRIDGE='0')
        env.pop('QT_QPA_PLATFORM', None)
        launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(launcher)
        time.sleep(1.0)
        os.environ.update({k: env[k] for k in ('DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_RUNTIME_DIR')})
        copy = os.path.join(work, 'pelmora')
        shutil.copy2(PROGRAM, copy)
        program = subprocess.Popen([copy], env=dict(env, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                                                    QT_ACCESSIBILITY='1', PULSE_SERVER='unix:' + work + '/none',
                                                    LANG='C.UTF-8', LC_ALL='C.UTF-8'),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(program)

        import gi
        gi.require_version('Atspi', '2.0')
        from gi.repository import Atspi

        def find_app():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == program.pid:
                    return app
            return None

        app = None
        deadline = time.monotonic() + 20
        while app is None and time.monotonic() < deadline:
            time.sleep(0.3)
            app = find_app()
        if app is None:
            check('the program is in the AT-SPI tree', ['not found'])
            return

        def walk(node, found):
            try:
                count = node.get_child_count()
            except Exception:
                return
            found.append(node)
            for i in range(min(count, 500)):
                child = node.get_child_at_index(i)
                if child is not None:
                    walk(child, found)

        def nodes():
            found = []
            walk(app, found)
            return found

        def showing(node):
            return node.get_state_set().contains(Atspi.StateType.SHOWING)

        deadline = time.monotonic() + 20
        by_name = {}
        while time.monotonic() < deadline:
            by_name = {}
            for node in nodes():
                if showing(node):
                    by_name.setdefault(node.get_name(), []).append(node)
            if 'Start' in by_name and 'CTCSS 88.5 Hz' in by_name:
                break
            time.sleep(0.5)

        def role(node):
            return node.get_role_name()

        def value(node):
            return (Atspi.Value.get_current_value(node), Atspi.Value.get_minimum_value(node),
                    Atspi.Value.get_maximum_value(node))

        table = [
            # name, role, checked (None: not asked), value (current, min, max) or None
            ('CTCSS 88.5 Hz', 'push button', None, None),
            ('DTMF key 1', 'push button', None, None),
            ('DTMF key #', 'push button', None, None),
            ('Left channel', 'check box', True, None),
            ('Right channel', 'check box', True, None),
            ('Left level \u22126 dB', 'slider', None, (-6, -26, 0)),
            ('Right level \u22126 dB', 'slider', None, (-6, -26, 0)),
            ('Tone length (ms)', 'spin button', None, (500, 0, 2000)),
            ('Spacing (ms)', 'spin button', None, (0, 0, 2000)),
            ('Corrective Factor', 'spin button', None, (0, -50, 50)),
            ('Silent', 'image', None, None),
            ('Start', 'push button', None, None),
            ('Play sequence', 'push button', None, None),
        ]

        def check_control(name, expected_role, checked, expected_value, by_name):
            problems = []
            # A label may carry the name of the box it labels: the control is the one of the role asked for.
            found = [node for node in by_name.get(name, []) if role(node) == expected_role]
            if len(found) != 1:
                check(name, ['%d showing %ss of that name (%s)' % (len(found), expected_role,
                                                                 [role(n) for n in by_name.get(name, [])])])
                return
            node = found[0]
            if checked is not None and node.get_state_set().contains(Atspi.StateType.CHECKED) != checked:
                problems.append('checked is not %s' % checked)
            if expected_value is not None:
                try:
                    got = tuple(int(round(x)) for x in value(node))
                    if got != expected_value:
                        problems.append('value %s' % (got,))
                except Exception as e:  # no value interface
                    problems.append('no value: %s' % e)
            check(name, problems)

        def check_table(table, by_name):
            for row in table:
                check_control(*row, by_name=by_name)

        check_table(table, by_name)

        def labels_of(node):
            """The names of the labels a control is labelled by (a combo box's own name is its current text)."""
            found = set()
            for relation in node.get_relation_set():
                if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                    for i in range(relation.get_n_targets()):
                        found.add(relation.get_target(i).get_name())
            return found

        def in_closed_list(node):
            """An item of a combo box's list, which Qt reports as showing while the list is closed."""
            parent = node.get_parent()
            return role(node) == 'list item' and parent is not None and parent.get_parent() is not None \
                and role(parent.get_parent()) == 'combo box'

        # One name per control shown, among those that take the focus.
        def check_one_name_each(what):
            names = {}
            for node in nodes():
                states = node.get_state_set()
                if showing(node) and states.contains(Atspi.StateType.FOCUSABLE) and role(node) not in ('menu item', 'menu') \
                        and not in_closed_list(node):
                    names.setdefault(node.get_name(), []).append(role(node))
            doubled = ['%r x%d' % (n, len(r)) for n, r in names.items() if len(r) > 1 or not n.strip()]
            check('one name per control shown' + what, doubled)

        check_one_name_each('')

        # The Tab cycle through the window, read back as the focused accessible object.
        def focused():
            for node in nodes():
                if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                    return node.get_name()
            return None

        def key(*keys):
            subprocess.run(['xdotool', 'key', '--clearmodifiers', *keys], env=env, capture_output=True, timeout=30)
            time.sleep(0.25)

        window_id = subprocess.run(['xdotool', 'search', '--sync', '--onlyvisible', '--pid', str(program.pid)],
                                   env=env, capture_output=True, text=True, timeout=30).stdout.split()
        if window_id:
            subprocess.run(['xdotool', 'windowfocus', '--sync', window_id[-1]], env=env, capture_output=True, timeout=30)
        time.sleep(0.5)
        start = focused()
        stops = []
        for _ in range(60):
            key('Tab')
            now = focused()
            stops.append(now)
            if now == start:
                break
        check('Tab cycle of at most 35 stops back to %r' % start,
              [] if stops and stops[-1] == start and len(stops) <= 35 else ['%d stops: %s' % (len(stops), stops)])
        # From the recorder into the CTCSS grid, then the arrow keys inside it.
        order = [s for s in stops]
        problems = []
        if 'DTMF recorder' in order and 'CTCSS 67.0 Hz' in order:
            if order.index('CTCSS 67.0 Hz') != order.index('DTMF recorder') + 1:
                problems.append('the grid does not follow the recorder')
        else:
            problems.append('recorder or grid missing: %s' % order)
        while focused() != 'CTCSS 67.0 Hz' and len(problems) == 0:
            key('Tab')
        if not problems:
            key('Right')
            if focused() != 'CTCSS 69.3 Hz':
                problems.append('Right: %s' % focused())
            key('Down')
            if focused() != 'CTCSS 97.4 Hz':
                problems.append('Down: %s' % focused())
        check('arrow keys in the CTCSS grid', problems)

        # Ctrl+S: the presets, exclusive choices, with the focus in them.
        key('ctrl+s')
        problems = []
        presets = [node for node in nodes() if showing(node) and node.get_name().startswith('Preset ')
                   and role(node) == 'radio button']
        if len(presets) != 10:
            problems.append('%d presets shown as radio buttons' % len(presets))
        if not (focused() or '').startswith('Preset '):
            problems.append('the focus is on %r' % focused())
        check('Ctrl+S: presets as radio buttons, focused', problems)

        # Ctrl+U and Ctrl+I: the sub-tone and CW identification panels, every control named, the focus in them.
        panels = [
            ('ctrl+u', 'Sub-tone', [
                ('Close sub-tone', 'push button', None, None),
                ('Sub-tone', 'combo box', None, None),
                ('Sub-tone level below the signal', 'spin button', None, (12, 0, 30)),
                ('Squelch-tail turn-off', 'check box', False, None),
            ]),
            ('ctrl+i', 'CW identification text', [
                ('Close CW identification', 'push button', None, None),
                ('CW identification text', 'text', None, None),
                ('CW speed', 'spin button', None, (20, 5, 50)),
                ('CW pitch', 'spin button', None, (800, 300, 3000)),
                ('Automatic identification every', 'spin button', None, (10, 0, 120)),
                ('Send identification', 'push button', None, None),
            ]),
        ]
        for shortcut, first, panel in panels:
            key(shortcut)
            shown = {}
            for node in nodes():
                if showing(node):
                    # A combo box's name is its current text: its label names it, through the labelled-by relation.
                    for name in {node.get_name()} | (labels_of(node) if role(node) == 'combo box' else set()):
                        shown.setdefault(name, []).append(node)
            check_table(panel, shown)
            now = [node for node in nodes() if node.get_state_set().contains(Atspi.StateType.FOCUSED)]
            now_names = {now[0].get_name()} | labels_of(now[0]) if now else set()
            check('%s: the focus on %r' % (shortcut, first), [] if first in now_names else ['on %s' % now_names])
            check_one_name_each(' after ' + shortcut)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
sys.exit(1 if FAILURES else 0)
