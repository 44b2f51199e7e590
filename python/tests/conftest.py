import faulthandler
import sys

import pytest

from host_oracle import Host, build_dir


@pytest.fixture(scope="session")
def host():
    return Host(build_dir())


@pytest.fixture
def watchdog():
    """Ends the whole run, with every thread's stack, when a test that waits
    for an interrupt is still running after two minutes: a missed Ctrl-C
    would otherwise hold it for hours."""
    faulthandler.dump_traceback_later(120, exit=True, file=sys.__stderr__)
    yield
    faulthandler.cancel_dump_traceback_later()
