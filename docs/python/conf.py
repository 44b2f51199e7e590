# The Sphinx site of the Python module: sphinx-build -W docs/python OUT.
# The pictures of the examples are drawn while the site is built, by
# matplotlib's plot directive, into the output folder alone.
project = "emd_c"
author = "the emd_c developers"
copyright = "the emd_c developers, BSD-3-Clause"

extensions = ["sphinx.ext.autodoc", "sphinx.ext.napoleon", "matplotlib.sphinxext.plot_directive"]
autodoc_member_order = "bysource"
autodoc_typehints = "description"
autodoc_typehints_description_target = "documented_params"
autodoc_default_options = {"members": True}
plot_basedir = "examples"
plot_include_source = True
plot_html_show_source_link = False
plot_html_show_formats = False
plot_formats = [("png", 80)]
plot_rcparams = {"figure.autolayout": False}
html_theme = "alabaster"
exclude_patterns = ["examples"]
