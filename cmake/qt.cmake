# The Linux dialog: moltravik on Qt 6 Widgets.
