[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]
[VERTEX]
1  0.0  0.0  0.0
2  5.0  0.0  0.0
3  5.0  2.5  0.0
4  0.0  2.5  0.0
5  1.0  0.5  0.0
6  2.0  0.5  0.0
7  1.5  1.5  0.0
[VERTEX MESHSPACE]
1  0.5
7  0.125
[REGION]
Region 1 1 2 0 NoPointsInside
RegionLoop 4 Close
1 2 3 4
RegionLoop 3 Close
5 7
6
Region 2 2 1 0 NoPointsInside
RegionLoop 2 Open
2 3
