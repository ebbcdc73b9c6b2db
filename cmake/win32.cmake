# The Windows program: Moltravik.exe with its resources.
