# Reference rotations for the view-angle and Euler-angle tests (scipy).
import numpy as np
from scipy.spatial.transform import Rotation as R
np.set_printoptions(precision=17)
for X,Y,Z in [(35.3,-45,0),(-60,0,-54.7),(12,34,56)]:
    m = R.from_euler('XYZ',[X,Y,Z],degrees=True).as_matrix()
    print("{%r, %r, %r, {%s}}," % (X,Y,Z, ", ".join(repr(float(v)) for v in m.flatten())))
for code,seq in [(0,'xyz'),(2,'xyx'),(6,'xzx'),(20,'zyx'),(21,'XYZ'),(19,'ZXZ')]:
    m = R.from_euler(seq,[0.3,-0.7,1.1]).as_matrix()
    print("{%d, \"%s\", {%s}}," % (code, seq, ", ".join(repr(float(v)) for v in m.flatten())))
