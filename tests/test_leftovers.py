"""The leftovers check and the test sessions' own clean-up, each held to a process left running on
purpose: scripts/leftovers.py must report it for its run (and only there), and a session's clean-up
must find it and end it. The two share one process finder, so a fault in it shows here."""
import os
import signal
import subprocess
import sys
import unittest
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'x11'))
from xsession import MARKER, RUN, end_marked, marked_processes, running  # noqa: E402

LEFTOVERS = os.path.join(ROOT, 'scripts', 'leftovers.py')


class Leftovers(unittest.TestCase):
    def setUp(self):
        self.run_name = f'leftovers-test-{uuid.uuid4().hex}'
        self.marker = uuid.uuid4().hex
        env = dict(os.environ, **{MARKER: self.marker, RUN: self.run_name})
        # A process that outlives what started it, as a service that a session's bus starts does:
        # its parent ends at once, and it runs on, orphaned.
        out = subprocess.run(['sh', '-c', 'sleep 120 </dev/null >/dev/null 2>&1 & echo $!'], env=env,
                             capture_output=True, text=True, check=True, timeout=10).stdout
        self.pid = int(out)
        self.addCleanup(self.kill)
        self.assertTrue(running(self.pid), 'the process left running on purpose is not running')

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def leftovers(self, run):
        """scripts/leftovers.py for the run named `run`: (exit code, what it said)."""
        env = dict(os.environ, **{RUN: run})
        env.pop(MARKER, None)
        done = subprocess.run([sys.executable, LEFTOVERS], env=env, capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def test_a_survivor_of_the_run_is_reported(self):
        """The process is named with its PID and command, and the check fails."""
        code, said = self.leftovers(self.run_name)
        self.assertIn(f'still running in run {self.run_name}: {self.pid} sleep 120', said)
        self.assertEqual(code, 1, f'leftovers.py exited with {code} with a process left running: {said}')

    def test_a_survivor_of_another_run_is_not_counted(self):
        """A run that started nothing passes, whatever another run left running."""
        code, said = self.leftovers(f'leftovers-test-{uuid.uuid4().hex}')
        self.assertEqual((code, said), (0, ''))

    def test_the_sessions_clean_up_finds_and_ends_a_survivor(self):
        """A session's clean-up finds the process by its marker and ends it; then the check passes."""
        self.assertEqual([pid for pid, _ in marked_processes(self.marker)], [self.pid])
        end_marked(self.marker, 'the test')
        self.assertFalse(running(self.pid), 'the clean-up left the process running')
        self.assertEqual(self.leftovers(self.run_name), (0, ''))


if __name__ == '__main__':
    import counted  # noqa: E402  (tests/counted.py: CTest counts the skips)
    counted.main()
