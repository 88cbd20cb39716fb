// anchors the shared precompiled Qt header
