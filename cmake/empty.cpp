// The shared library is assembled from the folder libraries.
