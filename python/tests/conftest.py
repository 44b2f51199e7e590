import pytest

from host_oracle import Host, build_dir


@pytest.fixture(scope="session")
def host():
    return Host(build_dir())
